// The front end's shared parts: the screen pattern (binding by exact name, button pairs, stored
// geometry, centring, full-screen sizing, the menu background's users), the main menu's shared
// animations and edition looks on a stepped clock, the notice dialog and its owners, the
// Escape key and the hooks of the running program, headless on the build tree's media.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/savegame.h"
#include "app/session_app.h"
#include "baselib/stringtable.h"
#include "game/session/key_actions.h"
#include "game/session/multiplayer_front_end.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/frontend_wiring.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/menu_notice.h"
#include "gui/frontend/menu_screen.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace {

namespace ti = TRVInterface;

std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// The element's corner on the screen.
void Corner(const UIElement* element, float& x, float& y) {
  UITransform absolute;
  element->GetAbsoluteTransform(absolute);
  x = absolute.mAnchorX + absolute.mOffsetX;
  y = absolute.mAnchorY + absolute.mOffsetY;
}

// A screen of the test layout: binds what it is told to require, answers its own questions.
class TestScreen final : public CTrvMenuScreen {
 public:
  explicit TestScreen(std::vector<std::string> required = {"panel", "middle", "cover"},
                      const char* layout = "base:layouts/frontend_screen.xml")
      : CTrvMenuScreen("FrontEndTestScreen", layout), mRequired(std::move(required)) {}

  bool HandleEvent(const UIEvent& event) override {
    std::string button;
    bool confirmed = false;
    if (TakeNoticeAnswer(event, button, confirmed)) {
      answers.push_back(button + (confirmed ? ":ok" : ":cancel"));
      return true;
    }
    if (event.code == kUIEventClick && event.sender != nullptr && event.sender == pair.button) {
      ++clicks;
      return true;
    }
    return CTrvMenuScreen::HandleEvent(event);
  }
  using CTrvMenuScreen::Geometry;

  TrvButtonPair pair;
  UIElement* middle = nullptr;
  UIElement* cover = nullptr;
  UIElement* version = nullptr;
  std::vector<std::string> answers;
  int clicks = 0;

 protected:
  bool Bind(CTrvMenuBinder& bind) override {
    for (const std::string& name : mRequired) bind.Required<UIElement>(name.c_str());
    if (!bind.Ok()) return false;
    pair = bind.Pair("play");
    middle = bind.Optional<UIElement>("middle");
    cover = bind.Optional<UIElement>("cover");
    version = bind.Optional<UIElement>("textVersion");
    Geometry().Take("play", pair.button);
    Centre(middle);
    FillScreen(cover);
    return true;
  }
  void Unbind() override {
    pair = TrvButtonPair{};
    middle = cover = version = nullptr;
  }

 private:
  std::vector<std::string> mRequired;
};

class FrontEndTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    UISetTimeSource(&time);
    ASSERT_TRUE(ti::CreateMenus());
    tvkalen_mode_active = false;
  }
  void TearDown() override {
    FrontEnd::CloseStaticScreens();
    for (TestScreen* screen : screens) {
      if (screen->IsOpen()) screen->Close();
      UIDeleteElement(screen);
    }
    ti::DestroyMenus();
    ti::SetStaticScreenCloser(nullptr);
    tvkalen_mode_active = false;
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }
  TestScreen& Screen(std::vector<std::string> required = {"panel", "middle", "cover"},
                     const char* layout = "base:layouts/frontend_screen.xml") {
    screens.push_back(new TestScreen(std::move(required), layout));
    return *screens.back();
  }
  TestScreen& OpenScreen() {
    TestScreen& screen = Screen();
    screen.ShowDialog();
    return screen;
  }
  CTrvMenuNotice& Notice() { return FrontEnd::GetMenuNotice(); }
  bool Click(UIElement* window, UIElement* sender) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = sender;
    return window->HandleEvent(event);
  }
  // What the GUI's pointer would hit at the point: the topmost open element there.
  UIElement* HitAt(float x, float y) {
    UIElement* hit = nullptr;
    UIManager::Get()->GetRoot().HitTest(x, y, UIManager::Get()->GetRoot().GetTransform(), &hit);
    return hit;
  }
  // Frames of 10 ms, each updating the elements.
  void Step(int frames, std::initializer_list<UIElement*> elements) {
    for (int i = 0; i < frames; ++i) {
      time.Advance(0.01f);
      for (UIElement* element : elements) element->Update();
    }
  }

  UIManualTimeSource time;
  std::vector<TestScreen*> screens;
};

// --- The screen pattern ---

TEST_F(FrontEndTest, TheBackgroundStaysAwakeWhileAnyScreenIsOpenAndAForcedHideClearsIt) {
  CTrvMenuBackground& background = *ti::gMenuBackground;
  ASSERT_TRUE(background.IsSleeping());
  TestScreen& first = OpenScreen();
  TestScreen& second = OpenScreen();
  ASSERT_TRUE(first.IsOpen() && second.IsOpen());
  EXPECT_EQ(background.GetUserCount(), 2);
  EXPECT_FALSE(background.IsSleeping());
  // Opening an open screen again takes no second share.
  first.ShowDialog();
  EXPECT_EQ(background.GetUserCount(), 2);
  first.HideDialog();
  EXPECT_EQ(background.GetUserCount(), 1);
  EXPECT_FALSE(background.IsSleeping()) << "the second screen is still open";
  second.HideDialog();
  EXPECT_EQ(background.GetUserCount(), 0);
  EXPECT_TRUE(background.IsSleeping());

  // A forced Hide sends it to sleep at once; the screens closing later leave the count at 0.
  first.ShowDialog();
  second.ShowDialog();
  background.Hide(true);
  EXPECT_EQ(background.GetUserCount(), 0);
  EXPECT_TRUE(background.IsSleeping());
  first.HideDialog();
  second.HideDialog();
  EXPECT_EQ(background.GetUserCount(), 0);
  EXPECT_TRUE(background.IsSleeping());
  // The notice stands over a running game: it leaves the background alone.
  Notice().Show(BLWString(u"ID_ALREADY_PATCHED"), false, false, nullptr);
  EXPECT_TRUE(Notice().IsShowing());
  EXPECT_TRUE(background.IsSleeping());
}

TEST_F(FrontEndTest, BindingLinksThePairTakesTheGeometryCentresAndFillsTheScreen) {
  TestScreen& screen = Screen();
  screen.ShowDialog();
  ASSERT_TRUE(screen.IsOpen());
  ASSERT_NE(screen.pair.button, nullptr);
  ASSERT_NE(screen.pair.caption, nullptr);
  EXPECT_EQ(screen.pair.button->GetPartner(), screen.pair.caption);
  EXPECT_EQ(screen.pair.caption->GetPartner(), screen.pair.button);
  const CTrvStoredGeometry::Entry* play = screen.GetGeometry().Find("play");
  ASSERT_NE(play, nullptr);
  EXPECT_FLOAT_EQ(play->x, 40.0f);
  EXPECT_FLOAT_EQ(play->y, 50.0f);
  EXPECT_FLOAT_EQ(play->width, 180.0f);
  EXPECT_EQ(screen.GetGeometry().Find("play2"), nullptr);
  float x = 0.0f, y = 0.0f;
  Corner(screen.middle, x, y);
  EXPECT_FLOAT_EQ(x, 412.0f);
  EXPECT_FLOAT_EQ(y, 334.0f);
  Corner(screen.cover, x, y);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  EXPECT_FLOAT_EQ(screen.cover->GetWidth(), 1024.0f);
  EXPECT_FLOAT_EQ(screen.cover->GetHeight(), 768.0f);
  // "textVersion" is optional: the layout has none and the screen opened without a line.
  EXPECT_EQ(screen.version, nullptr);
  EXPECT_TRUE(Printed().empty()) << Printed().front();
  // Closing forgets the children; the Escape key's default closes too.
  screen.Back();
  EXPECT_FALSE(screen.IsOpen());
  EXPECT_EQ(screen.pair.button, nullptr);
}

TEST_F(FrontEndTest, ALayoutLackingARequiredChildFailsWithItsLineAndTheScreenStaysClosed) {
  struct Case {
    const char* name;
    std::vector<std::string> required;
    const char* line;  // null: the screen opens
    const char* layout = "base:layouts/frontend_screen.xml";
  };
  const Case cases[] = {
      {"a child the layout lacks", {"panel", "bmpSliderTopLeft"},
       "?FrontEndTestScreen: missing element 'bmpSliderTopLeft'"},
      {"a name a letter longer", {"panel", "middle2"}, "?FrontEndTestScreen: missing element 'middle2'"},
      {"a layout file that is not there", {}, "", "base:layouts/frontend_none.xml"},
      {"a pair needs its caption", {"panel", "play"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.Clear();
    TestScreen& screen = Screen(c.required, c.layout);
    screen.ShowDialog();
    if (c.line == nullptr) {
      // The pair's caption exists: the screen opens.
      EXPECT_TRUE(screen.IsOpen());
      screen.HideDialog();
      continue;
    }
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_EQ(screen.pair.button, nullptr);
    EXPECT_EQ(screen.middle, nullptr);
    const std::vector<std::string> lines = Printed();
    if (*c.line != '\0') {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << (lines.empty() ? "" : lines.front());
    }
    // A screen that never opened holds no share of the background.
    EXPECT_FALSE(screen.HoldsBackground());
    EXPECT_EQ(ti::gMenuBackground->GetUserCount(), 0);
  }
}

// --- The main menu's shared operations ---

TEST_F(FrontEndTest, RevealAndHideAnimateTheButtonsWidthAndTheCaptionsFadeOnTheClock) {
  struct Sample {
    int ms;
    float width;
    float alpha;
    bool between;  // inside an animation: one 10 ms frame either way
  };
  struct Case {
    const char* name;
    bool reveal;
    float captionMs;
    std::vector<Sample> samples;
  };
  // Width over 100 ms after 140 ms; the caption over 400 ms (reveal) or 100 ms (hide) after the
  // same 140 ms.
  const Case cases[] = {
      {"reveal", true, 400.0f,
       {{0, 0, 0, false}, {140, 0, 0, false}, {190, 100, 0.125f, true}, {340, 200, 0.5f, true}, {600, 200, 1, false}}},
      {"hide", false, 100.0f, {{0, 200, 1, false}, {140, 200, 1, false}, {190, 100, 0.5f, true}, {300, 0, 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScreen& screen = Screen();
    screen.ShowDialog();
    ASSERT_TRUE(screen.IsOpen());
    UIElement* button = screen.pair.button;
    UIElement* caption = screen.pair.caption;
    if (c.reveal)
      CTrvMainMenu::RevealButtonPair(button, caption, 200.0f, 100.0f, 140.0f);
    else
      CTrvMainMenu::HideButtonPair(button, caption, 200.0f, 100.0f, 140.0f);
    int now = 0;
    for (const Sample& s : c.samples) {
      Step((s.ms - now) / 10, {button, caption});
      now = s.ms;
      SCOPED_TRACE(s.ms);
      // 2 units and 10 / captionMs of the fade a frame.
      const float widthTolerance = s.between ? 20.5f : 0.5f;
      const float alphaTolerance = s.between ? 10.0f / c.captionMs + 0.01f : 0.01f;
      EXPECT_NEAR(button->GetWidth(), s.width, widthTolerance);
      EXPECT_NEAR(caption->GetColor().a / 255.0f, s.alpha, alphaTolerance);
      // The left edge stays where it was.
      EXPECT_FLOAT_EQ(button->GetTransform().mOffsetX, 40.0f);
    }
    EXPECT_FALSE(button->IsResizing());
    EXPECT_FALSE(caption->IsFading());
    screen.HideDialog();
  }
  // Null members are skipped; no duration puts the button at its end at once.
  CTrvMainMenu::RevealButtonPair(nullptr, nullptr, 200.0f, 100.0f, 0.0f);
  TestScreen& screen = Screen();
  screen.ShowDialog();
  CTrvMainMenu::RevealButtonPair(screen.pair.button, nullptr, 150.0f, 0.0f, 140.0f);
  EXPECT_FLOAT_EQ(screen.pair.button->GetWidth(), 150.0f);
  CTrvMainMenu::HideButtonPair(screen.pair.button, nullptr, 150.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(screen.pair.button->GetWidth(), 0.0f);
}

TEST_F(FrontEndTest, EditionImagesAndTheFrameFollowTheEditionLook) {
  TestScreen& screen = Screen();
  screen.ShowDialog();
  ASSERT_TRUE(screen.IsOpen());
  auto* plain = new UIButton();
  struct Case {
    bool kalen;
    const char* base;
  };
  const char* suffixes[4] = {"_disabled.dds", ".dds", "_over.dds", "_down.dds"};
  for (const Case& c : {Case{false, "base:gui/MainMenu/btn_mainmenu"}, Case{true, "base:gui/MainMenu/btn_mainmenu_Kalen"}}) {
    SCOPED_TRACE(c.kalen ? "current edition" : "predecessor edition");
    tvkalen_mode_active = c.kalen;
    EXPECT_EQ(CTrvMainMenu::IsKalenMode(), c.kalen);
    CTrvMainMenu::SetEditionButtonImages(plain, "base:gui/MainMenu/", "btn_mainmenu", "btn_mainmenu_Kalen");
    CTrvMainMenu::SetEditionButtonImages(screen.pair.button, "base:gui/MainMenu/", "btn_mainmenu", "btn_mainmenu_Kalen");
    for (int state = kUIStateDisabled; state <= kUIStatePressed; ++state) {
      SCOPED_TRACE(state);
      const std::string expected = std::string(c.base) + suffixes[state];
      for (UIGeneralButton* button : {static_cast<UIGeneralButton*>(plain), static_cast<UIGeneralButton*>(screen.pair.button)}) {
        ScreenBitmap* image = button->GetRecord(state).image;
        ASSERT_NE(image, nullptr) << "the picture " << expected << " is in the texture tool's manifest";
        EXPECT_EQ(Narrow(image->GetTextureName()), expected);
      }
    }
  }
  CTrvMainMenu::SetEditionButtonImages(static_cast<UIButton*>(nullptr), "base:", "a", "b");
  UIDeleteElement(plain);

  // The frame: nothing while the main menu has no frame, then the violet and the plain picture.
  EXPECT_EQ(CTrvMainMenu::FindFrame(), nullptr);
  CTrvMainMenu::SetFrameLook(true);
  CTrvBaseWindow*& mainMenu = ti::gMainMenu;
  CTrvBaseWindow* standIn = mainMenu;
  auto* withFrame = new CTrvHudWindow("CTrvMainMenu", "base:layouts/frontend_mainmenu.xml");
  mainMenu = withFrame;
  withFrame->ShowDialog();
  ASSERT_NE(CTrvMainMenu::FindFrame(), nullptr);
  for (bool violet : {true, false, true}) {
    CTrvMainMenu::SetFrameLook(violet);
    ASSERT_NE(CTrvMainMenu::FindFrame()->GetBitmap(), nullptr);
    EXPECT_EQ(Narrow(CTrvMainMenu::FindFrame()->GetBitmap()->GetTextureName()),
              violet ? CTrvMainMenu::kVioletFrameImage : CTrvMainMenu::kFrameImage);
  }
  withFrame->Close();
  UIDeleteElement(withFrame);
  mainMenu = standIn;
}

// --- The notice dialog ---

TEST_F(FrontEndTest, ANoticeWithHiddenButtonsShowsNoneAndStaysUntilItsCallerClosesIt) {
  CTrvMenuNotice& notice = Notice();
  notice.Show(BLWString(u"ID_WAIT_WHILE_UPDATING"), true, true, nullptr);
  ASSERT_TRUE(notice.IsShowing());
  for (UIElement* button : {notice.GetOk(), notice.GetCancel(), notice.GetOkSingle()}) EXPECT_TRUE(button->IsSleeping());
  EXPECT_TRUE(notice.GetHeader()->IsSleeping());
  EXPECT_EQ(Narrow(notice.GetMessage()->GetTextId()), "ID_WAIT_WHILE_UPDATING");
  EXPECT_EQ(Narrow(notice.GetMessage()->GetText()), "Looking for updates, please wait...");
  // Centred on the screen.
  float x = 0.0f, y = 0.0f;
  Corner(notice.GetBox(), x, y);
  EXPECT_FLOAT_EQ(x + notice.GetBox()->GetWidth() / 2.0f, 512.0f);
  EXPECT_FLOAT_EQ(y + notice.GetBox()->GetHeight() / 2.0f, 384.0f);
  // Frames pass and clicks land nowhere: it stays until its caller closes it.
  Step(100, {&notice});
  float okX = 0.0f, okY = 0.0f;
  Corner(notice.GetOk(), okX, okY);
  EXPECT_NE(HitAt(okX + 5.0f, okY + 5.0f), notice.GetOk());
  EXPECT_TRUE(notice.IsShowing());
  EXPECT_FALSE(notice.IsAnswered());
  notice.HideDialog();
  EXPECT_FALSE(notice.IsOpen());
}

TEST_F(FrontEndTest, AModalNoticeSwallowsClicksElsewhereAndANonModalQuestionLetsThemThrough) {
  TestScreen& screen = Screen();
  screen.ShowDialog();
  ASSERT_TRUE(screen.IsOpen());
  // The pair's button at (10 + 40, 20 + 50), away from the notice in the middle.
  ASSERT_EQ(HitAt(60.0f, 80.0f), screen.pair.button);
  CTrvMenuNotice& notice = Notice();
  notice.Ask(BLWString(u"ID_LOADSAVE_REALLYDELETE"), true, &screen, BLWString());
  EXPECT_TRUE(notice.IsModal());
  EXPECT_EQ(HitAt(60.0f, 80.0f), nullptr) << "a modal notice takes the click";
  // Its own buttons still take theirs.
  float x = 0.0f, y = 0.0f;
  Corner(notice.GetCancel(), x, y);
  EXPECT_EQ(HitAt(x + 5.0f, y + 5.0f), notice.GetCancel());
  notice.Ask(BLWString(u"ID_REALLY_QUIT"), false, &screen, BLWString());
  EXPECT_FALSE(notice.IsModal());
  EXPECT_EQ(HitAt(60.0f, 80.0f), screen.pair.button) << "a question that is not modal lets it through";
  // Asleep, a modal notice takes nothing.
  notice.Show(BLWString(u"ID_ALREADY_PATCHED"), true, false, nullptr);
  notice.Sleep();
  EXPECT_EQ(HitAt(60.0f, 80.0f), screen.pair.button);
}

TEST_F(FrontEndTest, ThePressedButtonIsTheAnswerTheOwnerReadsWhenTheNoticeCloses) {
  struct Case {
    const char* name;
    bool ask;
    const char* press;  // "ok", "cancel", "single"
    bool confirmed;
    const char* picture;
  };
  const Case cases[] = {
      {"Cancel of a question", true, "cancel", false, CTrvMenuNotice::kTwoButtonPicture},
      {"OK of a question", true, "ok", true, CTrvMenuNotice::kTwoButtonPicture},
      {"the single OK of a message", false, "single", true, CTrvMenuNotice::kOneButtonPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScreen& owner = Screen();
    owner.ShowDialog();
    CTrvMenuNotice& notice = Notice();
    owner.NoticePending().Set("quit");
    if (c.ask)
      notice.Ask(BLWString(u"ID_REALLY_QUIT"), false, &owner, BLWString(u"ID_MENUNOTICE_DEMO_TITLE"));
    else
      notice.Show(BLWString(u"ID_ALREADY_PATCHED"), true, false, &owner);
    ASSERT_TRUE(notice.IsShowing());
    EXPECT_EQ(notice.GetOwner(), &owner);
    EXPECT_EQ(notice.IsTwoButtonMode(), c.ask);
    EXPECT_EQ(notice.GetOk()->IsSleeping(), !c.ask);
    EXPECT_EQ(notice.GetCancel()->IsSleeping(), !c.ask);
    EXPECT_EQ(notice.GetOkSingle()->IsSleeping(), c.ask);
    // The header is set but never shows.
    EXPECT_TRUE(notice.GetHeader()->IsSleeping());
    if (c.ask) {
      EXPECT_EQ(Narrow(notice.GetHeader()->GetTextId()), "ID_MENUNOTICE_DEMO_TITLE");
    }
    ASSERT_NE(notice.GetBackground()->GetBitmap(), nullptr);
    EXPECT_EQ(Narrow(notice.GetBackground()->GetBitmap()->GetTextureName()), c.picture);
    if (c.ask) {
      // Usable while the tutorial's button filter is on.
      EXPECT_TRUE(notice.GetOk()->IsUnfiltered());
      EXPECT_TRUE(notice.GetCancel()->IsUnfiltered());
    }
    UIElement* button = std::string(c.press) == "ok"       ? static_cast<UIElement*>(notice.GetOk())
                        : std::string(c.press) == "cancel" ? static_cast<UIElement*>(notice.GetCancel())
                                                           : static_cast<UIElement*>(notice.GetOkSingle());
    EXPECT_TRUE(Click(&notice, button));
    EXPECT_FALSE(notice.IsOpen());
    EXPECT_TRUE(notice.IsAnswered());
    EXPECT_EQ(notice.WasConfirmed(), c.confirmed);
    EXPECT_EQ(owner.answers, std::vector<std::string>{std::string("quit") + (c.confirmed ? ":ok" : ":cancel")});
    EXPECT_FALSE(owner.NoticePending().IsSet());
    owner.HideDialog();
  }
  // A click from elsewhere is no answer.
  TestScreen& owner = Screen();
  owner.ShowDialog();
  Notice().Ask(BLWString(u"ID_REALLY_QUIT"), false, &owner, BLWString());
  EXPECT_FALSE(Click(&Notice(), owner.pair.button));
  EXPECT_TRUE(Notice().IsShowing());
  EXPECT_FALSE(Notice().IsAnswered());
}

TEST_F(FrontEndTest, TwoScreensAskingInTurnEachActOnlyOnTheirOwnAnswer) {
  TestScreen& first = OpenScreen();
  TestScreen& second = OpenScreen();
  CTrvMenuNotice& notice = Notice();
  // The second screen, on top, waits for a question of its own: the first's answer is not it.
  first.NoticePending().Set("quit");
  second.NoticePending().Set("delete");
  notice.Ask(BLWString(u"ID_REALLY_QUIT"), false, &first, BLWString());
  Click(&notice, notice.GetOk());
  EXPECT_EQ(first.answers, std::vector<std::string>{"quit:ok"});
  EXPECT_TRUE(second.answers.empty());
  EXPECT_TRUE(second.NoticePending().IsSet());

  notice.Ask(BLWString(u"ID_LOADSAVE_REALLYDELETE"), true, &second, BLWString());
  Click(&notice, notice.GetCancel());
  EXPECT_EQ(second.answers, std::vector<std::string>{"delete:cancel"});
  EXPECT_EQ(first.answers, std::vector<std::string>{"quit:ok"});

  // An owner without a waiting question refuses the close; a message without owner is nobody's.
  notice.Show(BLWString(u"ID_ALREADY_PATCHED"), false, false, &first);
  Click(&notice, notice.GetOkSingle());
  notice.Show(BLWString(u"ID_MULTIPLAYER_KICKED"), true, false, nullptr);
  Click(&notice, notice.GetOkSingle());
  EXPECT_EQ(first.answers.size(), 1u);
  EXPECT_EQ(second.answers.size(), 1u);
}

TEST_F(FrontEndTest, ANewShowWhileOpenReplacesTextButtonsAndOwner) {
  TestScreen& first = OpenScreen();
  TestScreen& second = OpenScreen();
  CTrvMenuNotice& notice = Notice();
  // The question of the screen on top is replaced by a message to the one below it.
  first.NoticePending().Set("checkpatch");
  second.NoticePending().Set("quit");
  notice.Ask(BLWString(u"ID_REALLY_QUIT"), false, &second, BLWString());
  notice.SetOkCaption(BLWString(u"ID_OPTION_VOICE_CALIBRATE"));
  EXPECT_EQ(Narrow(notice.GetOk()->GetRecord(kUIStateNormal).text), "Calibrate");
  EXPECT_EQ(Narrow(notice.GetOk()->GetRecord(kUIStatePressed).textId), "ID_OPTION_VOICE_CALIBRATE");
  notice.Show(BLWString(u"ID_ALREADY_PATCHED"), true, false, &first);
  EXPECT_TRUE(notice.IsShowing());
  EXPECT_EQ(Narrow(notice.GetMessage()->GetTextId()), "ID_ALREADY_PATCHED");
  EXPECT_EQ(notice.GetOwner(), &first);
  EXPECT_TRUE(notice.IsModal());
  EXPECT_TRUE(notice.GetOk()->IsSleeping());
  EXPECT_TRUE(notice.GetCancel()->IsSleeping());
  EXPECT_FALSE(notice.GetOkSingle()->IsSleeping());
  EXPECT_EQ(Narrow(notice.GetBackground()->GetBitmap()->GetTextureName()), CTrvMenuNotice::kOneButtonPicture);
  Click(&notice, notice.GetOkSingle());
  EXPECT_TRUE(second.answers.empty()) << "the replaced question is nobody's answer";
  EXPECT_EQ(first.answers, std::vector<std::string>{"checkpatch:ok"});
}

// --- The Escape key and the running program ---

TEST_F(FrontEndTest, EscapeGoesToTheFirstOpenScreenUnlessTheNoticeShows) {
  EXPECT_FALSE(FrontEnd::OfferEscape()) << "no screen is open";
  CTrvBaseWindow* ingame = ti::gMainMenuInGame;
  CTrvBaseWindow* options = ti::gOptionsMenu;
  ingame->ShowDialog();
  options->ShowDialog();
  ASSERT_TRUE(ingame->IsOpen() && options->IsOpen());
  // The notice takes the key and nothing closes.
  Notice().Show(BLWString(u"ID_ALREADY_PATCHED"), false, false, nullptr);
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_TRUE(ingame->IsOpen() && options->IsOpen() && Notice().IsShowing());
  Notice().HideDialog();
  // The options menu stands over the in-game menu: it goes first, then the in-game menu.
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_FALSE(options->IsOpen());
  EXPECT_TRUE(ingame->IsOpen());
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_FALSE(ingame->IsOpen());
  EXPECT_FALSE(FrontEnd::OfferEscape());
}

TEST_F(FrontEndTest, TheSessionsEscapeKeyReachesTheFrontEndOnceItsHooksAreInstalled) {
  AppHooks hooks;
  WireGameSession(hooks);
  hooks.services.gameSession.create();
  CTrvBaseWindow* ingame = ti::gMainMenuInGame;
  ingame->ShowDialog();
  // Without the front end's offer the key passes the open screen by.
  keyaction::SwitchMenu(1.0f);
  EXPECT_TRUE(ingame->IsOpen());
  FrontEnd::InstallScreenHooks(true);
  keyaction::SwitchMenu(-1.0f);
  EXPECT_TRUE(ingame->IsOpen()) << "a release does nothing";
  keyaction::SwitchMenu(1.0f);
  EXPECT_FALSE(ingame->IsOpen());
  FrontEnd::InstallScreenHooks(false);
  ingame->ShowDialog();
  keyaction::SwitchMenu(1.0f);
  EXPECT_TRUE(ingame->IsOpen()) << "taken back with the hooks";
  ingame->HideDialog();
  hooks.services.gameSession.destroy();
}

// The multiplayer front end installed before the front end's (the HUD's alarm window).
class EarlierMultiplayerFrontEnd final : public MultiplayerFrontEnd {
 public:
  bool IsAlarmWindowShown() const override { return true; }
};

TEST_F(FrontEndTest, TheRunningProgramShowsTheNetworksAndTheSavesNoticesInTheMenuNotice) {
  EarlierMultiplayerFrontEnd earlier;
  SetMultiplayerFrontEnd(&earlier);
  AppHooks hooks;
  InstallFrontEndHooks(hooks);
  ASSERT_NE(hooks.services.gui.create, nullptr);
  ASSERT_NE(hooks.services.gui.destroy, nullptr);
  FrontEnd::InstallScreenHooks(true);
  MultiplayerFrontEnd& frontEnd = GetMultiplayerFrontEnd();
  EXPECT_TRUE(frontEnd.IsAlarmWindowShown()) << "the earlier front end still answers the rest";
  EXPECT_FALSE(frontEnd.IsMenuNoticeShown());
  // A disconnection reason: modal, its OK button, no owner.
  frontEnd.ShowMenuNotice("ID_MULTIPLAYER_KICKED", 1);
  CTrvMenuNotice& notice = Notice();
  EXPECT_TRUE(frontEnd.IsMenuNoticeShown());
  EXPECT_TRUE(notice.IsModal());
  EXPECT_EQ(notice.GetOwner(), nullptr);
  EXPECT_FALSE(notice.GetOkSingle()->IsSleeping());
  EXPECT_EQ(Narrow(notice.GetMessage()->GetText()), "The host has removed you from the game.");
  Click(&notice, notice.GetOkSingle());
  EXPECT_FALSE(frontEnd.IsMenuNoticeShown());

  // The save's notice: modal, no buttons, closed however the save ends (twice is harmless).
  SaveGameHooks& save = GetSaveGameHooks();
  ASSERT_NE(save.showNotice, nullptr);
  save.showNotice("ID_GAME_IS_SAVED");
  EXPECT_TRUE(notice.IsShowing());
  EXPECT_TRUE(notice.IsModal());
  for (UIElement* button : {notice.GetOk(), notice.GetCancel(), notice.GetOkSingle()}) EXPECT_TRUE(button->IsSleeping());
  EXPECT_EQ(Narrow(notice.GetMessage()->GetText()), "Saving the game...");
  save.closeNotice();
  save.closeNotice();
  EXPECT_FALSE(notice.IsOpen());

  // The interface's shut-down closes the notice still open, after the background is gone and
  // before the in-game menu and the main menu go.
  notice.Show(BLWString(u"ID_ALREADY_PATCHED"), false, false, nullptr);
  ti::DestroyMenus();
  EXPECT_FALSE(notice.IsOpen());
  ASSERT_TRUE(ti::CreateMenus());
  static std::vector<std::string> order;
  order.clear();
  ti::SetStaticScreenCloser([] {
    order.push_back(std::string(ti::gMenuBackground == nullptr ? "no background" : "background") +
                    (ti::gMainMenuInGame != nullptr && ti::gMainMenu != nullptr ? ", both menus" : ", a menu gone"));
    FrontEnd::CloseStaticScreens();
  });
  ti::DestroyMenus();
  EXPECT_EQ(order, std::vector<std::string>{"no background, both menus"});
  ti::SetStaticScreenCloser(&FrontEnd::CloseStaticScreens);
  ASSERT_TRUE(ti::CreateMenus());

  FrontEnd::InstallScreenHooks(false);
  EXPECT_EQ(&GetMultiplayerFrontEnd(), &earlier);
  EXPECT_EQ(save.showNotice, nullptr);
  EXPECT_EQ(save.closeNotice, nullptr);
  SetMultiplayerFrontEnd(nullptr);
}

}  // namespace
