// The main menu on the shipped layout with fake neighbours, on a stepped clock: the opening and
// closing choreography, the press that waits for the closing, the edition switch, the Escape
// key and the quit question, the voice question, the blinking campaign buttons, the music, the
// covered game's pause and picture, the save's thumbnail, the patch check and IsSaveAllowed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/session_app.h"
#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "engine/render/image.h"
#include "game/session/campaign_host.h"
#include "gui/frontend/download_screen.h"
#include "gui/frontend/frontend_wiring.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/fullscreen_video.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/static_video.h"
#include "ui/time.h"
#include "video/video_player.h"

namespace main_menu_test {

namespace ti = TRVInterface;

// The narrowed text is a temporary, so its characters are copied into a std::string before it goes
// away. The copy also lets the expectations compare by value and print both sides when they
// differ.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// What the menu asked of the program, and the program's state it reads.
class FakeNeighbours final : public CTrvMainMenuNeighbours {
 public:
  bool HasCampaignProgress() const override { return progress; }
  void PauseMusicPlayer() override { ++musicPauses; }
  void ResumeMusicPlayer() override { ++musicResumes; }
  // The start succeeds without playing anything. The list keeps one entry per start, so a test
  // sees both which piece was asked for and how often.
  bool StartMenuMusic(const char16_t* url) override {
    music.push_back(BLWString(url).ToNarrow().GetText());
    return true;
  }
  void StopMenuMusic() override { ++musicStops; }
  // True from the first StartMenuMusic on. StopMenuMusic only counts and does not turn this back
  // to false.
  bool IsMenuMusicPlaying() const override { return !music.empty(); }
  bool IsCursorShown() const override { return cursor; }
  void ShowCursor(bool shown) override { cursor = shown; }
  bool IsSinglePlayerGameRunning() const override { return singlePlayer; }
  bool IsGamePaused() const override { return paused; }
  void PauseGame() override {
    paused = true;
    ++gamePauses;
  }
  void ResumeGame() override {
    paused = false;
    ++gameResumes;
  }
  bool IsPausePageShown() const override { return pausePage; }
  void PauseSupervisorVideo() override { covered.push_back("supervisor paused"); }
  void ResumeSupervisorVideo() override { covered.push_back("supervisor resumed"); }
  void SleepTutorialInstruction() override { covered.push_back("tutorial asleep"); }
  void WakeTutorialInstruction() override { covered.push_back("tutorial awake"); }
  TrvSaveFacts GetSaveFacts() const override { return facts; }
  // The attempt is counted before the empty check, so a failed read shows in `captures` too. With
  // an empty `screen` the caller's picture is left untouched and the answer is false.
  bool CaptureScreen(eng::Image& picture) override {
    ++captures;
    if (screen.IsEmpty()) return false;
    picture = screen;
    return true;
  }
  void StartPatchQuery() override { ++queryStarts; }
  // Each update uses up one unit of `busyUpdates`, and the query stops being busy at 0. With 3,
  // the first two updates leave it busy and the third ends it. Further updates leave the counter
  // at 0.
  void UpdatePatchQuery() override {
    ++queryUpdates;
    if (busyUpdates > 0) --busyUpdates;
  }
  bool IsPatchQueryBusy() const override { return busyUpdates > 0; }
  bool HasPatch() const override { return !patchUrl.IsEmpty(); }
  BLString GetPatchUrl() const override { return patchUrl; }
  void DownloadPatch(const BLString& url) override { downloads.push_back(url.GetText()); }
  // Games, screens, new campaigns and the voice calibration all go into the one list `screens`,
  // with a prefix or text of their own. Comparing that list with an expected one therefore also
  // proves that nothing else was started.
  void StartFreeplay(int32_t startKind, const BLWString& map) override {
    screens.push_back("freeplay game " + std::to_string(startKind) + " " + map.ToNarrow().GetText());
  }
  bool ShowScreen(const char* name) override {
    screens.push_back(name);
    return true;
  }
  bool StartNewCampaign(const char* name) override {
    screens.push_back(std::string("new campaign of ") + name);
    return true;
  }
  bool IsScreenOpen(const char* /*name*/) const override { return false; }
  // The method is const in the interface, hence the mutable counter. The voice question tests use
  // it to show that the device is looked for at most once per menu.
  bool HasCaptureDevice() const override {
    ++deviceChecks;
    return microphone;
  }
  void ShowVoiceCalibration() override { screens.push_back("voice calibration"); }
  bool CanShowVideos() const override { return videos; }
  void ClearFrameTime() override { ++frameTimeClears; }
  // Quit does not end anything here. It makes this answer false from then on, so a test that goes
  // on after a quit has to set `quits` back to 0 before it plays a video.
  bool IsProgramRunning() const override { return quits == 0; }
  void Quit() override { ++quits; }

  bool progress = false;
  int musicPauses = 0, musicResumes = 0, musicStops = 0;
  std::vector<std::string> music;
  bool cursor = false;
  bool singlePlayer = false, paused = false, pausePage = false;
  int gamePauses = 0, gameResumes = 0;
  std::vector<std::string> covered;  // the covered windows' calls in order
  TrvSaveFacts facts;
  eng::Image screen;
  int captures = 0;
  int queryStarts = 0, queryUpdates = 0, busyUpdates = 0;
  BLString patchUrl;
  std::vector<std::string> downloads;
  std::vector<std::string> screens;
  bool videos = true;
  int frameTimeClears = 0;
  int quits = 0;
  bool microphone = false;
  mutable int deviceChecks = 0;
};

// The two makers are plain functions because MenuMakers takes their addresses. The tests do not
// delete what they return; the menus go with DestroyMenus.
CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }
CTrvBaseWindow* MakeDownloadScreen() { return new CTrvDownloadScreen(); }

class MainMenuTest : public UILayoutFixture {
 protected:
  // The order matters: the clock, the neighbours and the makers are in place before CreateMenus,
  // so a menu finds the fakes from its construction on. The strings are loaded first because tests
  // compare translated button texts, not just their ids.
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    UISetTimeSource(&time);
    CTrvMainMenu::SetNeighbours(&fake);
    ti::MenuMakers makers;
    makers.mainMenu = &MakeMainMenu;
    makers.downloadScreen = &MakeDownloadScreen;
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    menu = CTrvMainMenu::Get();
    ASSERT_NE(menu, nullptr);
    // Console variables outlive a test, so the ones used here start from known values. A voice
    // volume of -1 stands for a microphone never calibrated; the voice question still stays away
    // in the other tests because the fake has no microphone by default.
    zq_make_screenshot = false;
    ui_voicequestionasked = false;
    zq_voicevolume.SetFloat(-1.0f);
  }
  // Undoes SetUp while the fakes still live. The static screens close before the menus are
  // destroyed, and the neighbours and the time source are cleared because both point at members of
  // this fixture, which are gone after the test.
  void TearDown() override {
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    ti::SetStaticScreenCloser(nullptr);
    CTrvMainMenu::SetNeighbours(nullptr);
    tvkalen_mode_active = false;
    zq_make_screenshot = false;
    ui_voicequestionasked = false;
    zq_voicevolume.SetFloat(-1.0f);
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }

  // One update of `seconds` (0: an update without time).
  void Frame(float seconds = 0.01f) {
    time.Advance(seconds);
    menu->Update();
  }
  // Frames of 10 ms until the menu reaches the state (at most two seconds).
  bool RunUntilState(int state) {
    for (int i = 0; i < 200 && menu->GetState() != state; ++i) Frame();
    return menu->GetState() == state;
  }
  // Shown, opened and idle with its panels at rest.
  void OpenIdle() {
    menu->ShowDialog();
    ASSERT_TRUE(menu->IsOpen());
    Frame();
    ASSERT_TRUE(RunUntilState(CTrvMainMenu::kStateIdle));
    for (int i = 0; i < 60; ++i) Frame();
  }
  // Sends the event straight to the menu's handler, as if the named child had been clicked,
  // without mouse positions or hit tests. The result tells whether the menu took the event, not
  // whether it acted on it: a refused second press returns true as well.
  bool Click(const char* name) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = menu->Child(name);
    EXPECT_NE(event.sender, nullptr) << name;
    return menu->HandleEvent(event);
  }
  // The place is the anchor and the offset together, so it can be compared with multiples of the
  // panel's width whichever of the two a slide changes.
  float X(const char* name) {
    const UITransform& t = menu->Child(name)->GetTransform();
    return t.mAnchorX + t.mOffsetX;
  }
  float Width(const char* name) { return menu->Child(name)->GetWidth(); }
  // Covers the three ways the choreography moves a child: panels slide, buttons resize, and either
  // may fade. A child counts as at rest when none of the three runs.
  bool Animating(const char* name) {
    const UIElement* element = menu->Child(name);
    return element->IsSliding() || element->IsResizing() || element->IsFading();
  }
  UIDualButton* Button(const char* name) { return dynamic_cast<UIDualButton*>(menu->Child(name)); }
  // The name has to be that of a dual button, since the result of Button is used without a check.
  // A missing picture gives "(none)", so a failed comparison prints something readable.
  std::string NormalImage(const char* name) {
    ScreenBitmap* image = Button(name)->GetRecord(kUIStateNormal).image;
    return image != nullptr ? Narrow(image->GetTextureName()) : std::string("(none)");
  }
  std::string Bitmap(const char* name) {
    auto* bitmap = dynamic_cast<UIStaticBitmap*>(menu->Child(name));
    return bitmap != nullptr && bitmap->GetBitmap() != nullptr ? Narrow(bitmap->GetBitmap()->GetTextureName())
                                                               : std::string("(none)");
  }
  CTrvMenuNotice& Notice() { return FrontEnd::GetMenuNotice(); }

  UIManualTimeSource time;
  FakeNeighbours fake;
  CTrvMainMenu* menu = nullptr;
};

// --- Opening and closing ---

TEST_F(MainMenuTest, TheOpeningPlaysOnceOnTheFirstUpdateWithTimeAndBringsEveryPanelToRest) {
  menu->ShowDialog();
  ASSERT_TRUE(menu->IsOpen()) << (Printed().empty() ? "" : Printed().front());
  // A streamed message is evaluated only when the expectation fails, and this one fails only when
  // something was printed, so front() has a line to return. The line above needs its own check,
  // since the menu can fail to open with nothing printed.
  EXPECT_TRUE(Printed().empty()) << Printed().front();
  const float rest = X("SliderTopLeft");
  const float downRightRest = X("SliderDownRight");
  const float full = menu->GetButtonFullWidth();
  EXPECT_FLOAT_EQ(full, Width("campaign"));
  // An update without time plays nothing.
  Frame(0.0f);
  EXPECT_TRUE(menu->IsOpenAnimationPending());
  EXPECT_EQ(menu->GetState(), CTrvMainMenu::kStateClosed);
  EXPECT_FALSE(Animating("SliderTopLeft"));
  Frame();
  EXPECT_FALSE(menu->IsOpenAnimationPending());
  EXPECT_EQ(menu->GetState(), CTrvMainMenu::kStateOpening);
  // The panels come in from the left (the right one from twice its place), the buttons grow from
  // nothing: the campaign button after 140 ms, the edition switch after 350 ms.
  EXPECT_NEAR(X("SliderTopLeft"), -Width("SliderTopLeft"), 0.5f);
  EXPECT_NEAR(X("SliderDownRight"), 2.0f * downRightRest, 0.5f);
  EXPECT_FLOAT_EQ(Width("campaign"), 0.0f);
  // 200 ms lies between the two delays: the campaign button, due after 140 ms, already has some
  // width, while the edition switch, due after 350 ms, still has none.
  for (int i = 0; i < 20; ++i) Frame();  // 200 ms
  EXPECT_FLOAT_EQ(X("SliderTopLeft"), rest);
  EXPECT_GT(Width("campaign"), 0.0f);
  EXPECT_FLOAT_EQ(Width("tvkalen"), 0.0f);
  EXPECT_EQ(menu->GetState(), CTrvMainMenu::kStateIdle) << "the upper panel is at rest";
  for (int i = 0; i < 30; ++i) Frame();  // 500 ms
  for (const char* name : {"campaign", "multiplayer", "freeplay", "achievements", "options", "checkpatch", "credits",
                           "quit", "mods", "tvkalen"}) {
    SCOPED_TRACE(name);
    EXPECT_FLOAT_EQ(Width(name), full);
    EXPECT_FALSE(Animating(name));
  }
  EXPECT_FLOAT_EQ(X("SliderDownLeft"), rest);
  EXPECT_FLOAT_EQ(X("SliderDownRight"), downRightRest);

  // Showing the open menu again, and showing it after it was closed, replay nothing.
  menu->ShowDialog();
  Frame();
  EXPECT_FALSE(Animating("SliderTopLeft"));
  // Hiding the dialog leaves the panels at their rest positions, unlike a press or
  // HideImmediately, which take them away. That is why the next ShowDialog finds nothing to
  // replay.
  menu->HideDialog();
  menu->ShowDialog();
  Frame();
  EXPECT_FALSE(Animating("SliderTopLeft"));
  EXPECT_FLOAT_EQ(X("SliderTopLeft"), rest);
  EXPECT_EQ(menu->GetState(), CTrvMainMenu::kStateIdle);
  // A forced opening plays again; an unforced one only when the panel is away.
  menu->PlayOpenAnimation(false);
  EXPECT_FALSE(Animating("SliderTopLeft"));
  // Puts the panel one width to the left at once, without a slide, and the state to closed. This
  // is the condition under which the unforced opening below does play.
  menu->HideImmediately();
  EXPECT_FLOAT_EQ(X("SliderTopLeft"), -Width("SliderTopLeft"));
  EXPECT_EQ(menu->GetState(), CTrvMainMenu::kStateClosed);
  menu->PlayOpenAnimation(false);
  EXPECT_TRUE(Animating("SliderTopLeft"));
}

// Goes through the buttons that leave the menu, in both looks. A press only stores an action and
// starts the closing; the screen is asked for after the panels have left, so the two moments are
// checked apart.
TEST_F(MainMenuTest, APressWaitsForTheClosingAndASecondPressMeanwhileDoesNothing) {
  // `progress` has a default, so only the two cases that start a new campaign at once name it.
  // `violetFrame` tells which background frame is left once the menu has closed.
  struct Case {
    const char* button;
    bool kalen;
    std::vector<std::string> screens;
    bool violetFrame;
    bool progress = true;
  };
  const std::string newPelan = std::string("new campaign of ") + CTrvMainMenu::kCampaignMenuPelan;
  const std::string newKalen = std::string("new campaign of ") + CTrvMainMenu::kCampaignMenu;
  const Case cases[] = {
      {"freeplay", false, {CTrvMainMenu::kFreeplayMenu}, false},
      {"freeplay2", true, {CTrvMainMenu::kFreeplayMenuKalen}, true},
      {"campaign", false, {CTrvMainMenu::kCampaignMenuPelan}, false},
      {"campaign2", true, {CTrvMainMenu::kCampaignMenu}, true},
      // Without progress the menu's new campaign starts at once.
      {"campaign", false, {newPelan}, false, false},
      {"campaign2", true, {newKalen}, false, false},
      {"multiplayer", false, {CTrvMainMenu::kMatchmaking}, false},
      {"multiplayer", true, {CTrvMainMenu::kMatchmaking}, true},
      {"achievements2", false, {CTrvMainMenu::kAchievements}, false},
      {"credits", false, {CTrvMainMenu::kCredits}, false},
      {"options", false, {CTrvMainMenu::kOptions}, false},
      {"mods", false, {CTrvMainMenu::kModsMenu}, false},
      {"mods2", true, {CTrvMainMenu::kModsMenu}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.kalen ? " in the current edition's look" : "") +
                 (c.progress ? "" : " without progress"));
    fake.screens.clear();
    fake.progress = c.progress;
    // The look is set before the menu is shown, so the menu opens in it and needs no edition
    // switch.
    tvkalen_mode_active = c.kalen;
    OpenIdle();
    EXPECT_TRUE(Click(c.button));
    EXPECT_TRUE(menu->IsActionPending());
    EXPECT_EQ(menu->GetState(), CTrvMainMenu::kStateClosing);
    // The first press wins: a second one while the panels leave is refused.
    EXPECT_TRUE(Click("quit"));
    EXPECT_TRUE(Click("credits"));
    EXPECT_FALSE(Notice().IsOpen());
    // Both twins of a button store the same action name, without the "2": "freeplay2" is cut at
    // position 8 and gives "freeplay". A name without a "2" makes find return npos, and substr
    // then keeps it whole.
    EXPECT_EQ(menu->GetPendingAction().GetName(), std::string(c.button).substr(0, std::string(c.button).find('2')));
    Frame();
    EXPECT_TRUE(fake.screens.empty()) << "nothing runs before the panels have left";
    ASSERT_TRUE(RunUntilState(CTrvMainMenu::kStateClosed));
    // The closed state and the run of the action need not fall in the same frame, so up to 50 more
    // frames, half a second, are allowed for the action to be taken.
    for (int i = 0; i < 50 && menu->IsActionPending(); ++i) Frame();
    EXPECT_FALSE(menu->IsActionPending());
    EXPECT_EQ(fake.screens, c.screens);
    // The frame follows the screen that was opened and not the look alone: multiplayer turns it
    // violet in the current look, while mods2 and a new campaign started from the same look keep
    // the plain one.
    EXPECT_EQ(Bitmap("bmpBackgroundFrame"),
              c.violetFrame ? CTrvMainMenu::kVioletFrameImage : CTrvMainMenu::kFrameImage);
    EXPECT_FLOAT_EQ(X("SliderTopLeft"), -Width("SliderTopLeft"));
    // rfind with position 0 matches only at the start of the name, so this leaves out both
    // campaign buttons. The lower right panel is expected to sleep after the other presses.
    if (std::string(c.button).rfind("campaign", 0) != 0) {
      EXPECT_TRUE(menu->Child("SliderDownRight")->IsSleeping());
    }
    // The case ends with the panels away, so the next OpenIdle gets a whole opening again and does
    // not find a menu already idle.
    menu->HideDialog();
  }
}

// The switch uses the same pending action as the other presses but opens no screen: the upper part
// closes, the look changes while it is away, and the upper part comes back. The test watches each
// frame, because a look that changed too early or too late would be gone from the end state.
TEST_F(MainMenuTest, TheEditionSwitchLeavesTheLowerPanelsAndChangesEveryLookBeforeTheReveal) {
  OpenIdle();
  const float rest = X("SliderDownLeft");
  const float downRightRest = X("SliderDownRight");
  EXPECT_EQ(NormalImage("campaign"), "base:gui/MainMenu/btn_mainmenu.dds");
  EXPECT_EQ(NormalImage("campaign2"), "base:gui/MainMenu/btn_mainmenu-campaign.dds");
  EXPECT_EQ(NormalImage("tvkalen"), "base:gui/MainMenu/btn_mainmenu_caseKalen.dds");
  EXPECT_EQ(Bitmap("bmpBackground"), "base:gui/MainMenu/bg_Pelan.dds");
  EXPECT_EQ(Bitmap("bmpSliderTopLeft"), "base:gui/MainMenu/sm_menubtn-frame01-04.dds");
  EXPECT_EQ(Narrow(Button("tvkalen")->GetTooltip()), "Switch to the new edition");
  EXPECT_EQ(Narrow(Button("tvkalen")->GetRecord(kUIStateNormal).text), "Switch to the new edition");

  EXPECT_TRUE(Click("tvkalen"));
  EXPECT_EQ(menu->GetState(), CTrvMainMenu::kStateClosing);
  // Remembers that the first frame of the reveal was caught, so the picture is compared in that
  // frame alone. The expectation after the loop fails if no such frame came.
  bool revealedInKalenLook = false;
  // The two conditions are needed together: the action is taken before the reveal has ended, and
  // the state alone does not tell whether the action has run. The bound of 200 frames ends the
  // loop if the menu never settles.
  for (int i = 0; i < 200 && (menu->IsActionPending() || menu->GetState() != CTrvMainMenu::kStateIdle); ++i) {
    Frame();
    // The lower panels and the switch stay where they are, whole.
    ASSERT_FALSE(Animating("SliderDownLeft"));
    ASSERT_FALSE(Animating("SliderDownRight"));
    ASSERT_FALSE(Animating("tvkalen"));
    ASSERT_FLOAT_EQ(X("SliderDownLeft"), rest);
    ASSERT_FLOAT_EQ(Width("options"), menu->GetButtonFullWidth());
    // The first frame of the reveal already has the new look.
    if (!menu->IsActionPending() && Animating("campaign") && !revealedInKalenLook) {
      revealedInKalenLook = true;
      EXPECT_EQ(NormalImage("campaign"), "base:gui/MainMenu/btn_mainmenu_Kalen.dds");
    }
  }
  EXPECT_TRUE(revealedInKalenLook) << "the upper buttons are revealed again";
  EXPECT_TRUE(CTrvMainMenu::IsKalenMode());
  EXPECT_EQ(menu->GetState(), CTrvMainMenu::kStateIdle);
  EXPECT_FLOAT_EQ(X("SliderDownRight"), downRightRest);
  // After a press that opens a screen this panel is put to sleep; the switch has to leave it
  // awake, as the menu stays in use.
  EXPECT_FALSE(menu->Child("SliderDownRight")->IsSleeping());
  EXPECT_EQ(NormalImage("campaign2"), "base:gui/MainMenu/btn_mainmenu-campaign_caseKalen.dds");
  EXPECT_EQ(NormalImage("tvkalen"), "base:gui/MainMenu/btn_mainmenu_casePelan.dds");
  EXPECT_EQ(Bitmap("bmpBackground"), "base:gui/MainMenu/bg_Kalen.dds");
  EXPECT_EQ(Bitmap("bmpSliderTopLeft"), "base:gui/MainMenu/sm_menubtn-frame01-04_violet.dds");
  EXPECT_EQ(Narrow(Button("tvkalen")->GetTooltip()), "Switch to the classic edition");
  // The loop relies on the button states being consecutive numbers from disabled to pressed. A
  // text changed in the normal state alone would show the old edition's name as soon as the mouse
  // is over the button.
  for (int state = kUIStateDisabled; state <= kUIStatePressed; ++state)
    EXPECT_EQ(Narrow(Button("tvkalen")->GetRecord(state).text), "Switch to the classic edition") << state;
  // Every picture of both looks is painted by the texture tool.
  for (const char* name : {"campaign", "campaign2", "multiplayer2", "freeplay2", "achievements2", "tvkalen"}) {
    SCOPED_TRACE(name);
    for (int state = kUIStateDisabled; state <= kUIStatePressed; ++state)
      EXPECT_NE(Button(name)->GetRecord(state).image, nullptr) << state;
  }
  EXPECT_TRUE(Printed().empty()) << Printed().front();
}

// Walks the menu through opening, idle, closing and closed, and offers the Escape action in each.
// Both ways in are used: Back on the menu itself and OfferEscape, which finds the window that
// should take the key.
TEST_F(MainMenuTest, EscapeAsksTheQuitQuestionOnlyWhileTheMenuIsIdle) {
  menu->ShowDialog();
  Frame();
  ASSERT_EQ(menu->GetState(), CTrvMainMenu::kStateOpening);
  menu->Back();
  EXPECT_FALSE(Notice().IsOpen()) << "opening";
  ASSERT_TRUE(RunUntilState(CTrvMainMenu::kStateIdle));
  for (int i = 0; i < 60; ++i) Frame();

  // Idle: the question, not modal, owned by the menu; Escape again changes nothing.
  EXPECT_TRUE(FrontEnd::OfferEscape());
  ASSERT_TRUE(Notice().IsShowing());
  EXPECT_EQ(Narrow(Notice().GetMessage()->GetTextId()), "ID_REALLY_QUIT");
  EXPECT_FALSE(Notice().IsModal());
  EXPECT_EQ(Notice().GetOwner(), menu);
  EXPECT_TRUE(Notice().IsTwoButtonMode());
  menu->Back();
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_TRUE(Notice().IsShowing());
  // Cancel keeps the program; OK of a new question ends it.
  UIEvent click;
  // The same event serves for the clicks on the notice; only the sender changes. It goes to the
  // notice's own handler, since Click looks names up among the menu's children.
  click.code = kUIEventClick;
  click.sender = Notice().GetCancel();
  Notice().HandleEvent(click);
  EXPECT_FALSE(Notice().IsOpen());
  EXPECT_EQ(fake.quits, 0);
  EXPECT_TRUE(Click("quit2"));
  ASSERT_TRUE(Notice().IsShowing());
  click.sender = Notice().GetOk();
  Notice().HandleEvent(click);
  // The fake only counts the quit, so the menu goes on and can be closed by another press below.
  // The last expectation checks that no Escape during or after the closing adds a second quit.
  EXPECT_EQ(fake.quits, 1);
  // A press that closes the menu: Escape does nothing while it closes and once it is closed.
  EXPECT_TRUE(Click("credits"));
  menu->Back();
  EXPECT_FALSE(Notice().IsOpen()) << "closing";
  ASSERT_TRUE(RunUntilState(CTrvMainMenu::kStateClosed));
  menu->Back();
  EXPECT_FALSE(Notice().IsOpen()) << "closed";
  EXPECT_EQ(fake.quits, 1);
}

// --- The voice question ---

TEST_F(MainMenuTest, TheVoiceQuestionComesOnceOnTheFirstSettlingWithAMicrophoneNeverCalibrated) {
  struct Case {
    const char* name;
    bool microphone;
    float storedLevel;
    bool askedBefore;
    bool asks;
  };
  const Case cases[] = {
      {"a microphone never calibrated", true, -1.0f, false, true},
      {"no recording device", false, -1.0f, false, false},
      {"a stored level", true, 0.6f, false, false},
      {"the volume setting switched off", true, 0.0f, false, false},
      {"asked in an earlier run", true, -1.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new run: the interface's start-up makes a new main menu.
    FrontEnd::CloseStaticScreens();
    // The record of the first settling belongs to the menu object, so each case needs a new one.
    // The old pointer is dead after DestroyMenus, hence the new Get below.
    ti::DestroyMenus();
    ASSERT_TRUE(ti::CreateMenus());
    menu = CTrvMainMenu::Get();
    ASSERT_NE(menu, nullptr);
    fake.microphone = c.microphone;
    fake.deviceChecks = 0;
    zq_voicevolume.SetFloat(c.storedLevel);
    ui_voicequestionasked = c.askedBefore;
    menu->ShowDialog();
    Frame();
    ASSERT_EQ(menu->GetState(), CTrvMainMenu::kStateOpening);
    EXPECT_FALSE(Notice().IsOpen()) << "nothing is asked while the panels come in";
    ASSERT_TRUE(RunUntilState(CTrvMainMenu::kStateIdle));
    EXPECT_EQ(Notice().IsShowing(), c.asks);
    // The variable is true afterwards either because this run asked or because it was true before.
    // A case that does not ask must leave it false, so that a later run with a microphone can
    // still ask.
    EXPECT_EQ(ui_voicequestionasked.GetBool(), c.asks || c.askedBefore) << "an asked question is stored";
    // Not exactly one: a case that another condition already rules out may do without looking for
    // a device.
    EXPECT_LE(fake.deviceChecks, 1);
    if (c.asks) {
      EXPECT_EQ(Narrow(Notice().GetMessage()->GetTextId()), "ID_VOICE_FIRST_START");
      EXPECT_TRUE(Notice().IsModal());
      EXPECT_TRUE(Notice().IsTwoButtonMode());
      EXPECT_EQ(Notice().GetOwner(), menu);
      EXPECT_TRUE(Notice().GetHeader()->IsSleeping());
      EXPECT_TRUE(Notice().GetHeader()->GetTextId().IsEmpty());
      EXPECT_EQ(Narrow(Notice().GetOk()->GetRecord(kUIStateNormal).textId), "ID_OPTION_VOICE_CALIBRATE");
      EXPECT_EQ(Narrow(Notice().GetOk()->GetRecord(kUIStateNormal).text), "Calibrate");
      EXPECT_TRUE(menu->NoticePending().Is("options")) << "the options button asked";
      // Cancel: nothing more, and no later settling of this run asks again.
      UIEvent click;
      click.code = kUIEventClick;
      click.sender = Notice().GetCancel();
      Notice().HandleEvent(click);
      EXPECT_FALSE(Notice().IsOpen());
      EXPECT_FALSE(menu->IsSleeping());
      EXPECT_FALSE(menu->NoticePending().IsSet());
    }
    // Makes a second settling in the same run. HideImmediately sets the state to closed, so
    // RunUntilState really has to go through the opening and cannot return at once on the old idle
    // state.
    menu->HideImmediately();
    menu->PlayOpenAnimation(true);
    ASSERT_TRUE(RunUntilState(CTrvMainMenu::kStateIdle));
    EXPECT_FALSE(Notice().IsOpen()) << "asked at most once";
    EXPECT_LE(fake.deviceChecks, 1) << "the device is looked for on the first settling only";
    // Cancelling must not open the calibration, and no answer to this question may count as the
    // quit question's OK, as both use the same notice.
    EXPECT_TRUE(fake.screens.empty());
    EXPECT_EQ(fake.quits, 0);
    menu->HideDialog();
  }
}

// Both questions share one notice and answer through the record NoticePending. The test answers
// the voice question first and the quit question after it, to show that neither the action nor the
// button text of the first is left over.
TEST_F(MainMenuTest, TheVoiceQuestionsOkPutsTheMenuToSleepAndOpensTheCalibration) {
  fake.microphone = true;
  menu->ShowDialog();
  Frame();
  ASSERT_TRUE(RunUntilState(CTrvMainMenu::kStateIdle));
  ASSERT_TRUE(Notice().IsShowing());
  // The modal question takes the menu's Escape too.
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_EQ(Narrow(Notice().GetMessage()->GetTextId()), "ID_VOICE_FIRST_START");
  UIEvent click;
  click.code = kUIEventClick;
  click.sender = Notice().GetOk();
  Notice().HandleEvent(click);
  EXPECT_FALSE(Notice().IsOpen());
  EXPECT_TRUE(menu->IsSleeping());
  EXPECT_FALSE(menu->NoticePending().IsSet()) << "the record is cleared";
  EXPECT_EQ(fake.screens, std::vector<std::string>{"voice calibration"});
  EXPECT_EQ(fake.quits, 0);
  // The quit question that follows has its own OK again.
  menu->WakeUp();
  EXPECT_TRUE(Click("quit"));
  ASSERT_TRUE(Notice().IsShowing());
  EXPECT_EQ(Narrow(Notice().GetMessage()->GetTextId()), "ID_REALLY_QUIT");
  EXPECT_NE(Narrow(Notice().GetOk()->GetRecord(kUIStateNormal).textId), "ID_OPTION_VOICE_CALIBRATE");
  click.sender = Notice().GetOk();
  Notice().HandleEvent(click);
  EXPECT_EQ(fake.quits, 1);
  // Still the one entry from the voice question: the quit question's OK did not open the
  // calibration a second time.
  EXPECT_EQ(fake.screens.size(), 1u);
}

// Blinking is set when the menu is shown, so no frame is run. The switch blinks only in the old
// look without progress, where it points to the other edition; in the current look the player is
// already there. The freeplay button is the one that must stay still in all four cases.
TEST_F(MainMenuTest, WithoutCampaignProgressTheCampaignButtonsBlinkAndTheSwitchToo) {
  struct Case {
    bool progress;
    bool kalen;
    bool campaignBlinks;
    bool switchBlinks;
  };
  const Case cases[] = {
      {false, false, true, true},
      {false, true, true, false},
      {true, false, false, false},
      {true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.progress ? "progress" : "no progress") + (c.kalen ? ", current look" : ", old look"));
    fake.progress = c.progress;
    tvkalen_mode_active = c.kalen;
    menu->ShowDialog();
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(Button("campaign")->IsBlinking(), c.campaignBlinks);
    EXPECT_EQ(Button("campaign2")->IsBlinking(), c.campaignBlinks);
    EXPECT_FALSE(Button("freeplay")->IsBlinking());
    EXPECT_EQ(Button("tvkalen")->IsBlinking(), c.switchBlinks);
    menu->HideDialog();
  }
}

// The countdown goes by updates and not by time, which is why the first frames have 0 seconds: 2
// after showing, 1 after the first update, and at the second the music starts and the count
// becomes -1, meaning that no start is waiting.
TEST_F(MainMenuTest, TheMusicStartsOnTheSecondUpdateAndTheMusicPlayerWaitsMeanwhile) {
  menu->ShowDialog();
  EXPECT_EQ(fake.musicPauses, 1);
  EXPECT_EQ(menu->GetMusicCountdown(), 2);
  Frame(0.0f);
  EXPECT_TRUE(fake.music.empty());
  Frame(0.0f);
  EXPECT_EQ(fake.music, std::vector<std::string>{"base:Audio/Soundtracks/01_maintheme.ogg"});
  EXPECT_EQ(menu->GetMusicCountdown(), -1);
  for (int i = 0; i < 5; ++i) Frame();
  // Five more updates must not start the music again, so -1 has to stay -1 and not count on
  // downwards.
  EXPECT_EQ(fake.music.size(), 1u);
  // RestartMusic: again two updates later.
  menu->RestartMusic();
  Frame();
  EXPECT_EQ(fake.music.size(), 1u);
  Frame();
  EXPECT_EQ(fake.music.size(), 2u);
  // Stops are compared as a difference because earlier steps, such as RestartMusic, may have
  // stopped the music too.
  const int stops = fake.musicStops;
  menu->HideDialog();
  EXPECT_EQ(fake.musicStops, stops + 1);
  EXPECT_EQ(fake.musicResumes, 1);
}

// --- The covered game ---

TEST_F(MainMenuTest, OverARunningGameTheMenuPausesItKeepsItsPictureAndResumesIt) {
  struct Case {
    const char* name;
    bool allowed;  // a save is allowed
    bool screenshots;  // zq_make_screenshot
    bool pausePage;
    int captures;
    int resumes;
  };
  const Case cases[] = {
      {"a game that may be saved", true, true, false, 1, 1},
      {"screenshots off", true, false, false, 0, 1},
      {"a game that may not be saved", false, true, false, 0, 1},
      {"the player's own pause page", true, true, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakeNeighbours{};
    fake.screen = eng::Image(64, 32);
    fake.singlePlayer = true;
    // With the other facts at their defaults, a session with a mission is enough for
    // IsSaveAllowed, and without both the save is refused.
    fake.facts.session = fake.facts.mission = c.allowed;
    fake.pausePage = c.pausePage;
    zq_make_screenshot = c.screenshots;
    menu->ShowDialog();
    EXPECT_EQ(fake.gamePauses, 1);
    EXPECT_TRUE(fake.cursor);
    EXPECT_EQ(fake.captures, c.captures);
    EXPECT_EQ(menu->IsCaptureValid(), c.captures == 1);
    if (c.captures == 1) {
      EXPECT_EQ(menu->GetCaptureWidth(), 64);
      EXPECT_EQ(menu->GetCaptureHeight(), 32);
    }
    menu->HideDialog();
    // The picture is forgotten on closing, so a later save cannot get the thumbnail of an older
    // moment.
    EXPECT_FALSE(menu->IsCaptureValid());
    EXPECT_EQ(fake.gameResumes, c.resumes);
  }
  // A game paused already stays paused by its own pause.
  fake = FakeNeighbours{};
  fake.singlePlayer = fake.paused = true;
  menu->ShowDialog();
  // The menu must not pause a second time: a game that was paused before it came up is not the
  // menu's to pause.
  EXPECT_EQ(fake.gamePauses, 0);
}

// A picture whose pixel (x, y) is (x, y, x + y) modulo 256.
eng::Image Gradient(int width, int height) {
  eng::Image picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Four bytes per pixel, rows one after the other without padding. The cast comes before the
      // multiplication, so the offset is worked out in size_t.
      std::uint8_t* p = picture.GetPixels() + (static_cast<size_t>(y) * width + x) * 4;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x + y);
      p[3] = 255;
    }
  return picture;
}

// Compares the whole list of calls after showing and again after closing, so the order counts as
// well as the number. The list after closing still begins with the two calls made at showing.
TEST_F(MainMenuTest, TheMenuPausesTheSupervisorVideoAndPutsTheTutorialBoxAwayWhileItIsUp) {
  struct Case {
    const char* name;
    bool pausePage;
    std::vector<std::string> shown, closed;
  };
  const Case cases[] = {
      {"without the pause page", false, {"supervisor paused", "tutorial asleep"},
       {"supervisor paused", "tutorial asleep", "supervisor resumed", "tutorial awake"}},
      // The pause page keeps the supervisor's video paused after the menu.
      {"under the pause page", true, {"supervisor paused", "tutorial asleep"},
       {"supervisor paused", "tutorial asleep", "tutorial awake"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the list is cleared, since nothing else in the fake matters here. Without this the
    // second case would still hold the first one's four calls.
    fake.covered.clear();
    fake.pausePage = c.pausePage;
    menu->ShowDialog();
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(fake.covered, c.shown);
    menu->HideDialog();
    EXPECT_EQ(fake.covered, c.closed);
  }
}

// Each thumbnail pixel is the mean of a cell of the screen, with the cell's edges rounded down.
// For column 249 of 1920 pixels the cell begins at 249 * 1920 / 250 = 1912 and ends at 1920, so it
// is 8 wide, while column 0 ends at 7. On a screen of 100 pixels column 3 would begin and end at
// 1, so one pixel is taken.
TEST_F(MainMenuTest, TheThumbnailIsAlways250By166PixelsOfTheCellsMeans) {
  struct Case {
    int width, height;
    // The thumbnail's pixel (row, column) and the cell's first pixel and size.
    int row, column, cellX, cellY, cellW, cellH;
  };
  const Case cases[] = {
      {1920, 1080, 0, 0, 0, 0, 7, 6},        // 1920 / 250 = 7.68, 1080 / 166 = 6.5
      {1920, 1080, 165, 249, 1912, 1073, 8, 7},
      {250, 166, 100, 17, 17, 100, 1, 1},    // pixel for pixel
      {100, 50, 10, 3, 1, 3, 1, 1},          // smaller: pixels repeat, no cell is empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    fake.screen = Gradient(c.width, c.height);
    ASSERT_TRUE(menu->CaptureScreen());
    // The 16 extra bytes are filled with a marker, so a write past the end shows in the byte that
    // follows the picture. The size is 250 * 166 * 3 = 124500 bytes.
    std::vector<std::uint8_t> thumbnail(CTrvMainMenu::kThumbnailBytes + 16, 0xEE);
    int width = 0, height = 0, bytes = 0;
    EXPECT_EQ(menu->GetSaveThumbnail(thumbnail.data(), width, height, bytes), 124500);
    EXPECT_EQ(width, 250);
    EXPECT_EQ(height, 166);
    EXPECT_EQ(bytes, 3);
    EXPECT_EQ(thumbnail[124500], 0xEE) << "nothing is written past the thumbnail";
    // The expected colour is worked out here from the source pixels of the cell. For the cell at
    // (17, 100) of one pixel the thumbnail holds 117, 100, 17: blue is x + y, then green, then
    // red.
    unsigned sum[3] = {0, 0, 0};
    for (int y = c.cellY; y < c.cellY + c.cellH; ++y)
      for (int x = c.cellX; x < c.cellX + c.cellW; ++x) {
        const std::uint8_t* p = fake.screen.GetPixels() + (static_cast<size_t>(y) * c.width + x) * 4;
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
      }
    const unsigned count = static_cast<unsigned>(c.cellW * c.cellH);
    const std::uint8_t* out = &thumbnail[(static_cast<size_t>(c.row) * 250 + c.column) * 3];
    // Blue, green, red.
    EXPECT_EQ(out[0], sum[2] / count);
    EXPECT_EQ(out[1], sum[1] / count);
    EXPECT_EQ(out[2], sum[0] / count);
  }
  // Without a picture (closing the menu forgets it, and none can be read) there is no thumbnail.
  menu->ShowDialog();
  menu->HideDialog();
  EXPECT_FALSE(menu->IsCaptureValid());
  fake.screen = eng::Image();
  std::vector<std::uint8_t> thumbnail(CTrvMainMenu::kThumbnailBytes);
  int width = 0, height = 0, bytes = 0;
  EXPECT_EQ(menu->GetSaveThumbnail(thumbnail.data(), width, height, bytes), -1);
}

// Starts from facts that allow a save and changes one thing per case. Both forms are checked: the
// one that gets the facts, and the one that asks the neighbours for them.
TEST_F(MainMenuTest, ASaveIsAllowedOnlyInARunningSinglePlayerMissionThatTheMissionLetsSave) {
  struct Case {
    const char* name;
    TrvSaveFacts facts;
    bool allowed;
  };
  TrvSaveFacts running;
  running.session = running.mission = true;
  // Changes a copy, so `running` stays as it is for the next case. The parameter is auto because
  // each lambda has a type of its own.
  const auto with = [&](auto change) {
    TrvSaveFacts facts = running;
    change(facts);
    return facts;
  };
  // For freeplay the start kind decides: 0 and 2 allow a save, 1, 3 and 4 do not. The last two
  // cases leave `multiplayer` false, so they show that the kind alone is enough to refuse.
  const Case cases[] = {
      {"a running campaign mission", running, true},
      {"no session", TrvSaveFacts{}, false},
      {"no mission", with([](TrvSaveFacts& f) { f.mission = false; }), false},
      {"the mission has succeeded", with([](TrvSaveFacts& f) { f.missionResult = 1; }), false},
      {"the mission has failed", with([](TrvSaveFacts& f) { f.missionResult = 2; }), false},
      {"the input is locked", with([](TrvSaveFacts& f) { f.inputLocked = true; }), false},
      {"multiplayer", with([](TrvSaveFacts& f) { f.multiplayer = true; }), false},
      {"endless freeplay", with([](TrvSaveFacts& f) { f.freeplay = true; }), true},
      {"a challenge", with([](TrvSaveFacts& f) { f.freeplay = true, f.startKind = 1; }), false},
      {"a campaign of quests", with([](TrvSaveFacts& f) { f.freeplay = true, f.startKind = 2; }), true},
      {"an endless multiplayer freeplay", with([](TrvSaveFacts& f) { f.freeplay = true, f.startKind = 3; }), false},
      {"a multiplayer challenge", with([](TrvSaveFacts& f) { f.freeplay = true, f.startKind = 4; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CTrvMainMenu::IsSaveAllowed(c.facts), c.allowed);
    fake.facts = c.facts;
    EXPECT_EQ(CTrvMainMenu::IsSaveAllowed(), c.allowed);
  }
}

// --- The patch check ---

TEST_F(MainMenuTest, ThePatchCheckWaitsForTheQueryThenOffersThePatchOrSaysTheGameIsUpToDate) {
  struct Case {
    const char* name;
    const char* url;  // the patch offered ("" none)
  };
  for (const Case& c : {Case{"no patch", ""}, Case{"a patch", "https://example.invalid/patch"}}) {
    SCOPED_TRACE(c.name);
    fake = FakeNeighbours{};
    fake.patchUrl = c.url;
    // Three updates: after two frames the counter is at 1 and the check goes on, and the third
    // brings it to 0 and ends the check in that same frame. The click itself uses up none.
    fake.busyUpdates = 3;
    OpenIdle();
    EXPECT_TRUE(Click("checkpatch2"));
    EXPECT_FALSE(menu->IsActionPending()) << "the panels stay";
    EXPECT_TRUE(Notice().IsShowing());
    EXPECT_TRUE(Notice().IsModal());
    EXPECT_EQ(Narrow(Notice().GetMessage()->GetTextId()), "ID_WAIT_WHILE_UPDATING");
    // The waiting notice cannot be dismissed, as its only button sleeps and the cursor is hidden.
    // Both have to come back when the query ends, or the player could not close the next notice.
    EXPECT_TRUE(Notice().GetOkSingle()->IsSleeping());
    EXPECT_FALSE(fake.cursor);
    EXPECT_EQ(fake.queryStarts, 1);
    EXPECT_TRUE(menu->IsPatchCheckPending());
    Frame();
    Frame();
    EXPECT_TRUE(menu->IsPatchCheckPending()) << "the query is busy";
    Frame();
    EXPECT_FALSE(menu->IsPatchCheckPending());
    EXPECT_TRUE(fake.cursor);
    if (*c.url != '\0') {
      EXPECT_EQ(fake.downloads, std::vector<std::string>{c.url});
      EXPECT_FALSE(Notice().IsShowing());
    } else {
      EXPECT_TRUE(fake.downloads.empty());
      ASSERT_TRUE(Notice().IsShowing());
      EXPECT_EQ(Narrow(Notice().GetMessage()->GetTextId()), "ID_ALREADY_PATCHED");
      EXPECT_EQ(Notice().GetOwner(), menu);
      EXPECT_FALSE(Notice().GetOkSingle()->IsSleeping());
      UIEvent click;
      click.code = kUIEventClick;
      click.sender = Notice().GetOkSingle();
      Notice().HandleEvent(click);
      EXPECT_FALSE(Notice().IsOpen());
      EXPECT_EQ(fake.quits, 0);
    }
    // The number is taken after the check has ended, so one more frame shows whether the menu
    // still updates the query.
    const int updates = fake.queryUpdates;
    Frame();
    EXPECT_EQ(fake.queryUpdates, updates) << "the check has ended";
    menu->HideDialog();
  }
}

// --- The download screen ---

int gDownloadFrames = 0;

// Drawing a frame costs time during a download, so small steps are skipped. The test counts the
// frames through a runner of its own and follows what the bar shows.
TEST_F(MainMenuTest, TheDownloadScreenDrawsAFrameForEachHundredthAndAlwaysForTheEnd) {
  CTrvDownloadScreen* screen = CTrvDownloadScreen::Get();
  ASSERT_NE(screen, nullptr);
  gDownloadFrames = 0;
  // The lambda captures nothing, so the counter it raises has to live outside the test. It is set
  // to 0 first, as it keeps its value between runs of the test.
  CTrvDownloadScreen::SetFrameRunner([] { ++gDownloadFrames; });
  // Before the layout: nothing.
  screen->SetProgress(0.5f);
  EXPECT_EQ(gDownloadFrames, 0);
  // -1 means that no progress has been shown yet, so it differs from a download that stands at 0.
  EXPECT_FLOAT_EQ(screen->GetLastProgress(), -1.0f);

  fake.cursor = true;
  screen->ShowDialog();
  ASSERT_TRUE(screen->IsOpen()) << (Printed().empty() ? "" : Printed().front());
  EXPECT_FALSE(fake.cursor);
  EXPECT_FLOAT_EQ(screen->GetLastProgress(), 0.0f) << "shown at 0 without a frame";
  EXPECT_EQ(gDownloadFrames, 0);
  const float full = screen->GetFullBarWidth();
  EXPECT_GT(full, 0.0f);
  EXPECT_FLOAT_EQ(screen->GetProgressBar()->GetWidth(), 0.0f);
  struct Step {
    float fraction;
    int frames;  // frames drawn so far
    float shown;
  };
  // A step is measured from the last value shown, not the last one given: 0.004 and 0.008 are
  // dropped, and 0.011 is more than a hundredth away from 0 and is drawn. 1.0 is only 0.005 past
  // 0.995 but is drawn as the end, and again when it is repeated. The step back to 0.999 is
  // dropped, and the bar stays full.
  const Step steps[] = {{0.004f, 0, 0.0f},   {0.008f, 0, 0.0f}, {0.011f, 1, 0.011f}, {0.5f, 2, 0.5f},
                        {0.995f, 3, 0.995f}, {1.0f, 4, 1.0f},   {1.0f, 5, 1.0f},     {0.999f, 5, 1.0f}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.fraction);
    screen->SetProgress(step.fraction);
    EXPECT_EQ(gDownloadFrames, step.frames);
    EXPECT_FLOAT_EQ(screen->GetLastProgress(), step.shown);
    EXPECT_NEAR(screen->GetProgressBar()->GetWidth(), step.shown * full, 0.01f);
  }
  // Without a frame the bar still follows.
  screen->SetProgress(0.25f, true);
  EXPECT_EQ(gDownloadFrames, 5);
  EXPECT_NEAR(screen->GetProgressBar()->GetWidth(), 0.25f * full, 0.01f);
  screen->SetMessage(BLWString(u"Version 2.1"));
  EXPECT_EQ(Narrow(screen->GetBriefing()->GetText()), "Version 2.1");
  screen->HideDialog();
  EXPECT_TRUE(fake.cursor);
  EXPECT_FALSE(screen->IsActive());
  screen->SetProgress(0.75f);
  EXPECT_EQ(gDownloadFrames, 5) << "closed";
  // The runner is shared by the whole program, so it is taken out again before the next test.
  CTrvDownloadScreen::SetFrameRunner(nullptr);
}

// --- Full-screen videos ---

TEST_F(MainMenuTest, AVideoNameGetsItsSizeItsDeviceAndItsStart) {
  struct Case {
    const char16_t* name;
    bool multiCore;
    const char* chosen;
    const char* file;  // "" refused
    float start;
  };
  const Case cases[] = {
      {u"../media/video/intro_ostrel_480p.ogg", true, "../media/video/intro_ostrel_720p.ogg",
       "base:video/intro_ostrel_720p.ogg", 0.0f},
      {u"../media/video/intro_ostrel_480p.ogg", false, "../media/video/intro_ostrel_480p.ogg",
       "base:video/intro_ostrel_480p.ogg", 0.0f},
      {u"base:../media/video/outro_720p.ogg", false, "base:../media/video/outro_480p.ogg",
       "base:video/outro_480p.ogg", 0.0f},
      {u"base:../media/video/outro_720p.ogg", true, "base:../media/video/outro_720p.ogg",
       "base:video/outro_720p.ogg", 0.0f},
      {u"lang:video/publisher_480p.ogv", true, "lang:video/publisher_720p.ogv", "lang:video/publisher_720p.ogv", 0.0f},
      {u"base:video/clip.ogv", false, "base:video/clip.ogv", "base:video/clip.ogv", 0.0f},
      // The late start only for the exact name; on one processor the name is the 480p one.
      {u"base:../media/video/m08_720p.ogg", true, "base:../media/video/m08_720p.ogg", "base:video/m08_720p.ogg",
       0.75f},
      {u"BASE:../Media/Video/M08_720P.OGG", true, "BASE:../Media/Video/M08_720P.OGG", "base:video/M08_720P.OGG",
       0.75f},
      {u"base:../media/video/m08_720p.ogg", false, "base:../media/video/m08_480p.ogg", "base:video/m08_480p.ogg",
       0.0f},
      {u"../media/video/m08_720p.ogg", true, "../media/video/m08_720p.ogg", "base:video/m08_720p.ogg", 0.0f},
      {u"base:video/m08_720p.ogg", true, "base:video/m08_720p.ogg", "base:video/m08_720p.ogg", 0.0f},
      // Names that leave their device.
      {u"../media/video/../../../etc/passwd", true, "../media/video/../../../etc/passwd", "", 0.0f},
      {u"../secret/clip.ogv", true, "../secret/clip.ogv", "", 0.0f},
      {u"/tmp/clip.ogv", true, "/tmp/clip.ogv", "", 0.0f},
      {u"base:../../clip.ogv", true, "base:../../clip.ogv", "", 0.0f},
  };
  for (const Case& c : cases) {
    // The offset goes by the name after the size was chosen. With one processor m08_720p becomes
    // m08_480p, which does not match, so it starts at 0. The comparison ignores upper and lower
    // case, and the name without the device or without the media folder does not match either.
    const FullscreenVideoFile video = ChooseFullscreenVideo(c.name, c.multiCore);
    SCOPED_TRACE(Narrow(BLWString(c.name)) + (c.multiCore ? ", two processors" : ", one processor"));
    EXPECT_EQ(Narrow(BLWString(video.name.c_str())), c.chosen);
    EXPECT_EQ(Narrow(BLWString(video.file.c_str())), c.file);
    EXPECT_FLOAT_EQ(video.startSeconds, c.start);
  }
}

// Works on the one shared window without the playing loop. SetVideo gives the file to the sleeping
// window, WakeUp starts it and Sleep stops it. A file that cannot be opened leaves the window
// awake but not playing, with a line on the console.
TEST_F(MainMenuTest, TheVideoWindowStartsAVideoAtItsStartAndAnUnreadableOneNotAtAll) {
  struct Case {
    const char* name;
    const char16_t* file;
    float start;
    bool plays;
    float playTime;
  };
  const Case cases[] = {
      {"a clip from its start", u"base:video/test/bars_640x360.ogv", 0.0f, true, 0.0f},
      {"a clip started later", u"base:video/test/bars_640x360.ogv", 0.75f, true, 0.75f},
      {"a file that is no video", u"base:layouts/frontend_screen.xml", 0.0f, false, 0.0f},
      {"a file that is not there", u"base:video/none_480p.ogv", 0.0f, false, 0.0f},
      {"a name that leaves its device", u"../../etc/passwd", 0.0f, false, 0.0f},
  };
  // The interface's start-up shows the window once and puts it to sleep: the layout is bound
  // before the first video, and nothing of it shows or takes the Escape key.
  CTrvFullscreenVideo& window = CTrvFullscreenVideo::Get();
  CTrvFullscreenVideo::Prepare();
  ASSERT_TRUE(window.IsOpen());
  ASSERT_NE(window.GetVideo(), nullptr);
  EXPECT_TRUE(window.IsSleeping());
  EXPECT_TRUE(window.GetVideo()->IsSleeping());
  EXPECT_TRUE(window.GetBack()->IsSleeping());
  EXPECT_TRUE(CTrvFullscreenVideo::IsAsleep());
  EXPECT_FALSE(window.IsPlaying());
  EXPECT_FALSE(FrontEnd::OfferEscape()) << "an asleep video window takes no key";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case looks for its own error line, so the lines of the case before must be gone.
    console.Clear();
    window.SetVideo(BLWString(c.file), c.start);
    window.WakeUp();
    EXPECT_FALSE(CTrvFullscreenVideo::IsAsleep());
    EXPECT_EQ(window.IsPlaying(), c.plays);
    if (c.plays) {
      // The tolerance of 0.05 s leaves room for the first picture not lying exactly on the wanted
      // time.
      EXPECT_NEAR(window.GetVideo()->GetPlayer().GetPlayTime(), c.playTime, 0.05f);
    } else {
      bool told = false;
      // The error may come after other lines, so the whole output is searched. rfind with position
      // 0 asks that a line begin with the text, and leaves open the file name that follows.
      for (const std::string& line : Printed())
        told = told || line.rfind("?UIStaticVideo::StartVideo(): failed open video file", 0) == 0;
      EXPECT_TRUE(told) << (Printed().empty() ? "" : Printed().front());
    }
    window.Sleep();
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_TRUE(CTrvFullscreenVideo::IsAsleep());
  }
}

// The window's frames as the loop runs them: the cursor seen, and what ends the video.
struct VideoFrames {
  FakeNeighbours* neighbours = nullptr;
  UIManualTimeSource* time = nullptr;
  std::vector<bool> cursor;
  std::vector<bool> asleep;  // the `isVideoAsleep` answer in each frame
  int clearsAtFirstFrame = -1;  // frame time clears before the first frame
  float gameSpeedAtFirstFrame = 0.0f;
  int frames = 0;
  int stopAfter = -1;  // the Escape action stops the video on this frame
  int quitAfter = -1;  // the program is told to quit on this frame
  int limit = 500;     // frames before the test gives up on the video
};
// At namespace scope because the runner is called without arguments and has no other way to reach
// the test.
VideoFrames gVideoFrames;

// Stands for one pass of the program's loop while PlayFullscreenVideo waits for the video's end.
// What the window looks like is recorded before the update, so a frame shows the state the video
// was in when the frame began.
void RunVideoFrame() {
  VideoFrames& f = gVideoFrames;
  ++f.frames;
  f.cursor.push_back(f.neighbours->cursor);
  f.asleep.push_back(CTrvFullscreenVideo::IsAsleep());
  if (f.frames == 1) {
    f.clearsAtFirstFrame = f.neighbours->frameTimeClears;
    // Read inside the first frame because the values around the video differ: the test sets the
    // speed to 3 beforehand and expects 1 here.
    f.gameSpeedAtFirstFrame = BLCVarManager::GetInstance()->Find("zq_gamespeed")->GetFloat();
  }
  CTrvFullscreenVideo& window = CTrvFullscreenVideo::Get();
  ASSERT_NE(window.GetVideo(), nullptr);
  EXPECT_FALSE(window.IsSleeping());
  EXPECT_FALSE(window.GetVideo()->IsSleeping());
  // A whole frame of 40 ms: the interface's update advances the video.
  f.time->Advance(0.04f);
  window.Update();
  // These come after the update, so the frame in which the video is stopped still counts: with
  // `stopAfter` 3 the loop ends with three frames run. The limit of 500 frames, 20 seconds on the
  // stepped clock, ends a video that does not end by itself.
  if (f.frames == f.stopAfter) window.Back();
  if (f.frames == f.quitAfter) f.neighbours->Quit();
  if (f.frames >= f.limit) window.Stop();
}

// PlayFullscreenVideo returns only when the video is over, so the expectations inside it are made
// by RunVideoFrame and those about the end follow here. Names that cannot be played have to return
// without a single frame and with the cursor as it was.
TEST_F(MainMenuTest, TheVideoWindowPlaysUntilTheEndAStopOrAQuitAndPutsTheCursorBack) {
  struct Case {
    const char* name;
    const char16_t* video;
    bool cursor;     // shown before
    int stopAfter;   // -1: not stopped
    int quitAfter;   // -1: not told to quit
    int frames;      // frames run (-1: more than ten, to the video's end)
    bool device = true;  // a drawing device shows videos
  };
  const Case cases[] = {
      {"a clip to its end", u"base:video/test/bars_640x360.ogv", true, -1, -1, -1},
      {"a clip stopped by the Escape action", u"base:video/test/bars_640x360.ogv", true, 3, -1, 3},
      {"a clip ended by a quit", u"base:video/test/bars_640x360.ogv", true, -1, 2, 2},
      {"a hidden cursor stays hidden", u"base:video/test/bars_640x360.ogv", false, 1, -1, 1},
      {"a file that is not there returns at once", u"base:video/none_480p.ogv", true, -1, -1, 0},
      {"a file that is no video returns at once", u"base:layouts/frontend_screen.xml", true, -1, -1, 0},
      {"a name that leaves its device", u"../../etc/passwd", true, -1, -1, 0},
      {"no name", u"", true, -1, -1, 0},
      {"nothing plays without a drawing device", u"base:video/test/bars_640x360.ogv", true, -1, -1, 0, false},
  };
  BLCVar* gameSpeed = BLCVarManager::GetInstance()->Find("zq_gamespeed");
  ASSERT_NE(gameSpeed, nullptr);
  CTrvFullscreenVideo::SetFrameRunner(&RunVideoFrame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A quit in the case before would make IsProgramRunning false and end this video too early, so
    // the count goes back to 0.
    fake.quits = 0;
    fake.cursor = c.cursor;
    fake.videos = c.device;
    fake.frameTimeClears = 0;
    // A speed other than 1 shows that the video really sets the normal speed, as 1 would prove
    // nothing.
    gameSpeed->SetFloat(3.0f);
    gVideoFrames = VideoFrames{};
    gVideoFrames.neighbours = &fake;
    gVideoFrames.time = &time;
    gVideoFrames.stopAfter = c.stopAfter;
    gVideoFrames.quitAfter = c.quitAfter;
    console.Clear();
    CTrvFullscreenVideo::PlayFullscreenVideo(c.video);
    CTrvFullscreenVideo& window = CTrvFullscreenVideo::Get();
    if (c.frames < 0) {
      EXPECT_GT(gVideoFrames.frames, 10) << (Printed().empty() ? "" : Printed().back());
      EXPECT_LT(gVideoFrames.frames, gVideoFrames.limit) << "the video never ended";
    } else {
      EXPECT_EQ(gVideoFrames.frames, c.frames);
    }
    // Both lists must hold false for each frame that ran: the cursor was hidden and the window
    // awake. With no frames the expected list is empty as well. The parentheses choose the
    // constructor with a count and a value.
    EXPECT_EQ(gVideoFrames.cursor, std::vector<bool>(static_cast<size_t>(gVideoFrames.frames), false));
    EXPECT_EQ(gVideoFrames.asleep, std::vector<bool>(static_cast<size_t>(gVideoFrames.frames), false));
    if (gVideoFrames.frames > 0) {
      // The video's frames begin from a frame time of 0, at the normal game speed.
      EXPECT_EQ(gVideoFrames.clearsAtFirstFrame, 1);
      EXPECT_FLOAT_EQ(gVideoFrames.gameSpeedAtFirstFrame, 1.0f);
    }
    EXPECT_EQ(fake.cursor, c.cursor);
    EXPECT_TRUE(CTrvFullscreenVideo::IsAsleep());
    EXPECT_FALSE(window.IsPlaying());
    // The children exist only once the layout is bound, so they are looked at only for an open
    // window.
    if (window.IsOpen()) {
      EXPECT_TRUE(window.IsSleeping());
      ASSERT_NE(window.GetVideo(), nullptr);
      EXPECT_TRUE(window.GetVideo()->IsSleeping());
      EXPECT_EQ(window.GetVideo()->GetScreenBitmap(), nullptr) << "the picture is released";
    }
  }
  // The speed and the runner outlast the test, so they go back to their normal values here.
  fake.quits = 0;
  gameSpeed->SetFloat(1.0f);
  CTrvFullscreenVideo::SetFrameRunner(nullptr);
}

// Takes the path the program takes: the hooks are installed, the interface's create hook prepares
// the window, and playVideo is called through the hook. A separate AppHooks is filled, so the
// program's own hooks are not changed.
TEST_F(MainMenuTest, TheProgramsVideoHookPlaysInTheWindowThatTheInterfacesStartUpPrepared) {
  AppHooks hooks;
  InstallFrontEndHooks(hooks);
  ASSERT_NE(hooks.frontEnd.playVideo, nullptr);
  ASSERT_NE(hooks.frontEnd.isVideoAsleep, nullptr);
  ASSERT_NE(hooks.services.gui.create, nullptr);
  CTrvFullscreenVideo& window = CTrvFullscreenVideo::Get();
  // The window is shared between the tests, so this relies on the earlier ones having closed it.
  // It also shows that a window without a layout already counts as asleep.
  ASSERT_FALSE(window.IsOpen());
  EXPECT_TRUE(hooks.frontEnd.isVideoAsleep());
  // The interface's start-up loads the window's layout and puts it to sleep.
  hooks.services.gui.create();
  EXPECT_TRUE(window.IsOpen());
  EXPECT_TRUE(window.IsSleeping());
  EXPECT_NE(window.GetVideo(), nullptr);
  EXPECT_TRUE(hooks.frontEnd.isVideoAsleep());

  // The start-up's first intro video, before the main menu: the GUI takes the screen and the
  // window plays the video until the Escape action stops it.
  ASSERT_NE(manager, nullptr);
  // The manager is made inactive first, so that finding it active after the video proves that the
  // hook activated it.
  if (manager->IsActive()) manager->Deactivate(nullptr);
  CTrvFullscreenVideo::SetFrameRunner(&RunVideoFrame);
  gVideoFrames = VideoFrames{};
  gVideoFrames.neighbours = &fake;
  gVideoFrames.time = &time;
  gVideoFrames.stopAfter = 2;
  hooks.frontEnd.playVideo(u"base:video/test/bars_640x360.ogv");
  CTrvFullscreenVideo::SetFrameRunner(nullptr);
  EXPECT_EQ(gVideoFrames.frames, 2);
  EXPECT_EQ(gVideoFrames.asleep, (std::vector<bool>{false, false})) << "the world stays inactive while it plays";
  EXPECT_TRUE(manager->IsActive());
  EXPECT_TRUE(hooks.frontEnd.isVideoAsleep());
  EXPECT_TRUE(window.IsSleeping());
  // Without a drawing device nothing plays, and the GUI is left as it was.
  manager->Deactivate(nullptr);
  fake.videos = false;
  gVideoFrames = VideoFrames{};
  CTrvFullscreenVideo::SetFrameRunner(&RunVideoFrame);
  hooks.frontEnd.playVideo(u"base:video/test/bars_640x360.ogv");
  CTrvFullscreenVideo::SetFrameRunner(nullptr);
  EXPECT_EQ(gVideoFrames.frames, 0);
  EXPECT_FALSE(manager->IsActive());
  // Called by the test because it called create itself; the fixture knows nothing of these hooks.
  hooks.services.gui.destroy();
}

std::vector<std::string> gCampaignVideos;

// Checks the way from the campaign host to the playVideo hook. The names must arrive unchanged,
// since both the choice of size and the late start depend on the name as the campaign gives it.
TEST_F(MainMenuTest, TheCampaignsVideosReachTheVideoPlayerByTheNamesTheCampaignGives) {
  AppHooks hooks;
  WireGameSession(hooks);
  ASSERT_NE(hooks.services.campaignProgress.create, nullptr);
  hooks.services.campaignProgress.create();
  // The host plays through the program's shared hooks and not the local ones filled above, so the
  // hook is replaced there. The old one is kept and put back before the expectation.
  AppHooks::FrontEnd& frontEnd = GetAppHooks().frontEnd;
  const auto previous = frontEnd.playVideo;
  gCampaignVideos.clear();
  frontEnd.playVideo = [](const char16_t* name) { gCampaignVideos.push_back(Narrow(BLWString(name))); };
  // The late video keeps the name that starts it past its first frames; the outro's folder is
  // the player's to map.
  GetCampaignHost().PlayVideo(BLWString(u"base:../media/video/m08_720p.ogg"));
  GetCampaignHost().PlayVideo(BLWString(u"base:../media/video/outro_720p.ogg"));
  // An empty name is dropped on the way: three calls leave two names in the list.
  GetCampaignHost().PlayVideo(BLWString());
  frontEnd.playVideo = previous;
  hooks.services.campaignProgress.destroy();
  EXPECT_EQ(gCampaignVideos,
            (std::vector<std::string>{"base:../media/video/m08_720p.ogg", "base:../media/video/outro_720p.ogg"}));
}

// Uses a window of its own, not the shared one, to see it before its layout is there. A name given
// that early is kept with its offset and handed to the video element when the dialog opens.
TEST_F(MainMenuTest, TheVideoWindowBindsItsLayoutAndHandsItTheStoredNameAndTheLateStart) {
  struct Case {
    const char16_t* name;
    bool multiCore;
    const char* source;
    float start;
  };
  const Case cases[] = {
      {u"base:../media/video/m08_720p.ogg", true, "base:video/m08_720p.ogg", 0.75f},
      {u"base:../media/video/m08_720p.ogg", false, "base:video/m08_480p.ogg", 0.0f},
      {u"../media/video/intro_ostrel_480p.ogg", true, "base:video/intro_ostrel_720p.ogg", 0.0f},
  };
  CTrvFullscreenVideo window;
  // Before the layout the name waits; the layout hands it over.
  window.SetVideo(BLWString(u"base:video/test/bars_640x360.ogv"), 0.5f);
  EXPECT_EQ(window.GetVideo(), nullptr);
  EXPECT_FALSE(window.IsPlaying());
  // Stopping before there is a video element has to do nothing, and must not lose the name that
  // waits.
  window.Stop();
  ASSERT_TRUE(window.OpenDialog(nullptr)) << (Printed().empty() ? "" : Printed().front());
  ASSERT_NE(window.GetVideo(), nullptr);
  ASSERT_NE(window.GetBack(), nullptr);
  EXPECT_EQ(Narrow(window.GetVideo()->GetSource()), "base:video/test/bars_640x360.ogv");
  EXPECT_FLOAT_EQ(window.GetVideo()->GetStartOffset(), 0.5f);
  EXPECT_TRUE(window.GetVideo()->GetFitRatio());
  for (const Case& c : cases) {
    const FullscreenVideoFile chosen = ChooseFullscreenVideo(c.name, c.multiCore);
    // From here on the layout is there, so the name reaches the element at once. The offset has to
    // be replaced along with the name: after the first case's 0.75 the second expects 0.
    window.SetVideo(BLWString(chosen.file.c_str()), chosen.startSeconds);
    EXPECT_EQ(Narrow(window.GetVideo()->GetSource()), c.source);
    EXPECT_FLOAT_EQ(window.GetVideo()->GetStartOffset(), c.start);
  }
  window.Close();
}

}  // namespace main_menu_test
