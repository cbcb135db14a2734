// The pause page, the in-game page, the chat window, the achievement popup and the game speed
// window in the whole HUD, headless on the build tree's media: the pause page's captions,
// clicks, music and borrowed chat history; the popup's queue, pictures, texts, pause and
// mission hook; the speed icon's fades and countdown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "audio/music.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "game/missions/mission.h"
#include "game/scene/session_kind.h"
#include "game/session/achievements.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "gui/hud/achievement_window.h"
#include "gui/hud/chat_window.h"
#include "gui/hud/game_speed_window.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/navigator.h"
#include "gui/hud/pause_page.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/text_format.h"

namespace {

namespace ti = TRVInterface;

// A mission that counts the popup's hook.
class PauseTestMission final : public EMission {
 public:
  void OnAchievementsShown() override { ++shown; }
  int shown = 0;
};

class HudPauseTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    zq_gamespeed.SetFloat(1.0f);
    ASSERT_TRUE(ti::InitElementTypes());
    {
      const std::unique_ptr<FSDeviceMod> mod = std::make_unique<FSDeviceMod>();
      ASSERT_TRUE(ti::CreateIngameGui());
    }
    page = ti::gPausePage;
    chat = ti::gChatWindow;
    popup = ti::gAchievementWindow;
    speed = ti::gGameSpeed;
    ASSERT_NE(page, nullptr);
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(speed, nullptr);
  }
  void TearDown() override {
    ti::DestroyIngameGui();
    game.reset();
    achievements.reset();
    zq_gamespeed.SetFloat(1.0f);
    UILayoutFixture::TearDown();
  }
  // A game of that session kind running a mission.
  PauseTestMission& Start(int sessionKind) {
    game = std::make_unique<Game>();
    game->SetSessionKind(sessionKind);
    auto* running = new PauseTestMission();
    game->SetMission(running);
    return *running;
  }
  bool Press(UIElement* receiver, UIElement* sender) {
    UIEvent event;
    event.code = kUIEventPressed;
    event.sender = sender;
    return receiver->HandleEvent(event);
  }
  // Frames of `step` seconds until `seconds` have passed.
  void Run(float seconds, float step = 0.1f) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += step) Frame(step);
  }
  static std::string TextureOf(const UIStaticBitmap* bitmap) {
    return bitmap != nullptr && bitmap->GetBitmap() != nullptr
               ? bitmap->GetBitmap()->GetTextureName().ToNarrow().GetText()
               : std::string();
  }
  UIElement* ChatContent() { return chat->FindElement("chatBoxContent"); }
  UIElement* ChatBoxOf(UIElement* window) { return window->FindElement("chatBox"); }

  std::unique_ptr<Game> game;
  std::unique_ptr<EAchievements> achievements;
  CTrvPausePage* page = nullptr;
  CTrvChatWindow* chat = nullptr;
  CTrvAchievementWindow* popup = nullptr;
  CTrvGameSpeedWindow* speed = nullptr;
};

// --- Layouts and start states ---

TEST_F(HudPauseTest, LayoutsBindEveryNameAndTheWindowsStartInTheirStates) {
  for (const std::string& line : Printed()) EXPECT_NE(line[0], '?') << line;
  EXPECT_STREQ(ti::gIngamePage->GetTypeName(), "UITrvPage");
  EXPECT_FALSE(ti::gIngamePage->IsSleeping());
  // The pause page: open at the root and asleep, sized to the logical screen.
  ASSERT_NE(page->GetClickDetector(), nullptr);
  EXPECT_TRUE(page->GetParent() != nullptr);
  EXPECT_TRUE(page->IsSleeping());
  EXPECT_FLOAT_EQ(page->GetClickDetector()->GetWidth(), 1024.0f);
  EXPECT_FLOAT_EQ(page->GetClickDetector()->GetHeight(), 768.0f);
  EXPECT_TRUE(page->FindElement("bmpPitchBlack")->IsSleeping());
  EXPECT_FLOAT_EQ(page->FindElement("pausebitmap")->GetWidth(), 1024.0f);
  // The captions span the screen, "pause" 25 units above "click".
  EXPECT_FLOAT_EQ(page->GetClickCaption()->GetWidth(), 1024.0f);
  EXPECT_FLOAT_EQ(page->GetPauseCaption()->GetTransform().mOffsetY,
                  page->GetClickCaption()->GetTransform().mOffsetY - CTrvPausePage::kPauseCaptionRaise);
  // The chat window: attached, faded out and asleep, its input asleep, the history at home.
  EXPECT_TRUE(chat->IsOpen());
  EXPECT_TRUE(chat->IsSleeping());
  EXPECT_FALSE(chat->IsShown());
  EXPECT_EQ(chat->GetMode(), CTrvBaseWindow::kModeFade);
  EXPECT_FLOAT_EQ(chat->GetDuration(), CTrvChatWindow::kFadeSeconds);
  ASSERT_NE(chat->GetInput(), nullptr);
  EXPECT_TRUE(chat->GetInput()->IsSleeping());
  ASSERT_NE(ChatContent(), nullptr);
  EXPECT_EQ(ChatContent()->GetParent(), ChatBoxOf(chat));
  // The colours come from the layout's defines; the background has the inactive one.
  EXPECT_NE(chat->GetActiveColor().a, chat->GetInactiveColor().a);
  EXPECT_EQ(chat->GetBackground()->GetColor().a, chat->GetInactiveColor().a);
  // The popup is closed; the speed window is attached, asleep, faded in 0.1 s.
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_TRUE(speed->IsOpen());
  EXPECT_TRUE(speed->IsSleeping());
  EXPECT_FLOAT_EQ(speed->GetDuration(), CTrvGameSpeedWindow::kFadeSeconds);
  EXPECT_EQ(speed->GetShownSpeed(), 1);
}

// --- Pause page ---

TEST_F(HudPauseTest, APausePageClickResumesExceptOnAClientOrWithTheCaptionsHidden) {
  struct Case {
    const char* name;
    int kind;
    bool hideCaptions;
    bool clickShown;
    bool pauseShown;
    bool resumes;
  };
  for (const Case& c : {Case{"single player", session_kind::kSinglePlayer, false, true, true, true},
                        Case{"client", session_kind::kClientMatch, false, false, true, false},
                        Case{"captions hidden", session_kind::kSinglePlayer, true, false, false, false}}) {
    SCOPED_TRACE(c.name);
    Start(c.kind);
    game->Pause(true, true);
    page->WakeUp();
    if (c.hideCaptions) page->HideCaptions();
    EXPECT_EQ(page->AreCaptionsHidden(), c.hideCaptions);
    EXPECT_EQ(!page->GetClickCaption()->IsSleeping(), c.clickShown);
    EXPECT_EQ(!page->GetPauseCaption()->IsSleeping(), c.pauseShown);
    // The press counts as handled either way.
    EXPECT_TRUE(Press(page, page->GetClickDetector()));
    EXPECT_EQ(game->IsPaused(), !c.resumes);
    EXPECT_EQ(page->IsSleeping(), c.resumes);
    page->Sleep();
    game.reset();
  }
  // The HUD's pause without hints is such a plain cover.
  Start(session_kind::kSinglePlayer);
  ti::HudPauseGame(true);
  EXPECT_TRUE(page->AreCaptionsHidden());
  Press(page, page->GetClickDetector());
  EXPECT_TRUE(game->IsPaused());
  ti::HudResumeGame();
  EXPECT_FALSE(game->IsPaused());
  EXPECT_TRUE(page->IsSleeping());
}

TEST_F(HudPauseTest, MusicPausedByThePageResumesWhenItHidesAndOtherPausedMusicStaysPaused) {
  MusicPlayer* music = MusicPlayer::Create();
  ASSERT_NE(music, nullptr);
  page->WakeUp();
  EXPECT_TRUE(music->IsPaused());
  page->Sleep();
  EXPECT_FALSE(music->IsPaused());
  // Music somebody else paused stays paused through the page, and through the sleep of a page
  // that was asleep already (as the interface's creation does).
  music->PauseAll();
  page->Sleep();
  EXPECT_TRUE(music->IsPaused());
  page->WakeUp();
  page->Sleep();
  EXPECT_TRUE(music->IsPaused());
  MusicPlayer::Destroy();
}

TEST_F(HudPauseTest, ThePageBorrowsTheChatHistoryAndGivesItBackEveryTime) {
  Start(session_kind::kSinglePlayer);
  UIElement* content = ChatContent();
  ASSERT_NE(content, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ti::HudPauseGame(false);
    EXPECT_EQ(content->GetParent(), ChatBoxOf(page));
    EXPECT_TRUE(content->IsSleeping());
    // Lending twice moves nothing more.
    chat->LendHistory();
    EXPECT_EQ(content->GetParent(), ChatBoxOf(page));
    ti::HudResumeGame();
    EXPECT_EQ(content->GetParent(), ChatBoxOf(chat));
    EXPECT_FALSE(content->IsSleeping());
    chat->TakeBackHistory();
    EXPECT_EQ(content->GetParent(), ChatBoxOf(chat));
  }
  // The end of a mission: the input loses the focus and sleeps, the window closes and the
  // borrowed history sleeps on the page.
  chat->WakeUp();
  chat->GetInput()->WakeUp();
  manager->SetFocus(chat->GetInput());
  chat->GetInput()->SetFocus();
  ti::HudPauseGame(false);
  content->WakeUp();
  chat->ClearChat();
  EXPECT_EQ(manager->GetFocus(), nullptr);
  EXPECT_FALSE(chat->GetInput()->IsFocused());
  EXPECT_TRUE(chat->GetInput()->IsSleeping());
  EXPECT_TRUE(chat->IsSleeping());
  EXPECT_FALSE(chat->IsShown());
  EXPECT_TRUE(content->IsSleeping());
  EXPECT_EQ(chat->GetBackground()->GetColor().a, chat->GetInactiveColor().a);
  ti::HudResumeGame();
  EXPECT_EQ(content->GetParent(), ChatBoxOf(chat));
}

TEST_F(HudPauseTest, ThePagePutsAWaitingVehicleOrderAwayWhenItShows) {
  Start(session_kind::kSinglePlayer);
  game->SetOrderPlacement(true);
  page->WakeUp();
  EXPECT_FALSE(game->IsOrderPlacement());
  page->Sleep();
}

// --- Achievement popup ---

TEST_F(HudPauseTest, AchievementsArrivingTogetherShowInTurnTenSecondsEachWithOnePauseAndOneResume) {
  achievements = std::make_unique<EAchievements>();
  PauseTestMission& mission = Start(session_kind::kSinglePlayer);
  // Through the session's popup, as missions and the freeplay controller call it.
  for (int index : {4, 8, 9}) {
    GetAchievementPopupHost().ShowAchievement(index);
    Frame(0.3f);
  }
  EXPECT_TRUE(popup->IsOpen());
  EXPECT_EQ(popup->GetQueuedCount(), 2);
  std::vector<int> shown;
  int pauses = 0;
  int resumes = 0;
  bool paused = game->IsPaused();
  pauses += paused ? 1 : 0;
  // The first has been shown for the three frames of the arrivals.
  float openFor = 0.9f;
  float shownSince = 0.9f;
  std::vector<float> durations;
  for (int frame = 0; frame < 400 && (popup->IsOpen() || frame == 0); ++frame) {
    const int before = popup->GetShownIndex();
    if (shown.empty() || shown.back() != before) shown.push_back(before);
    Frame(0.1f);
    openFor += 0.1f;
    shownSince += 0.1f;
    if (popup->GetShownIndex() != before) {
      durations.push_back(shownSince);
      shownSince = 0.0f;
    }
    if (game->IsPaused() != paused) {
      paused = game->IsPaused();
      ++(paused ? pauses : resumes);
    }
  }
  EXPECT_EQ(shown, (std::vector<int>{4, 8, 9}));
  ASSERT_EQ(durations.size(), 3u);
  for (float d : durations) EXPECT_NEAR(d, 10.0f, 0.15f);
  EXPECT_NEAR(openFor, 30.0f, 0.5f);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(resumes, 1);
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_EQ(mission.shown, 1);
}

TEST_F(HudPauseTest, CancelShowsTheNextAtOnceAndClosesAfterTheLastWithTheRightPicturesAndTexts) {
  achievements = std::make_unique<EAchievements>();
  PauseTestMission& mission = Start(session_kind::kSinglePlayer);
  struct Row {
    int index;
    const char* picture;
    const char* textId;
  };
  const Row rows[] = {{0, "achievement_01", "Title_Achievement_1"},
                      {8, "achievement_09", "Title_Achievement_9"},
                      {9, "achievement_10", "Title_Achievement_10"},
                      {37, "achievement_38", "Title_Achievement_38"}};
  for (const Row& row : rows) popup->ShowAchievement(row.index);
  // Indices outside the store are ignored.
  popup->ShowAchievement(-1);
  popup->ShowAchievement(EAchievements::kCount);
  EXPECT_EQ(popup->GetQueuedCount(), 3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->GetShownIndex(), row.index);
    EXPECT_NE(TextureOf(popup->GetPicture()).find(row.picture), std::string::npos) << TextureOf(popup->GetPicture());
    EXPECT_EQ(popup->GetText()->GetText(), UILookupText(BLWString(row.textId)));
    EXPECT_FALSE(popup->GetText()->GetText().IsEmpty());
    Frame(1.0f);
    EXPECT_NEAR(popup->GetDisplayTime(), 1.0f, 1e-4f);
    EXPECT_TRUE(Press(popup, popup->GetCancelButton()));
    if (popup->IsOpen()) {
      EXPECT_NEAR(popup->GetDisplayTime(), 0.0f, 1e-4f);
    }
  }
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_FALSE(game->IsPaused());
  EXPECT_EQ(mission.shown, 1);
  // The frame stands in the middle of the screen.
  popup->ShowAchievement(2);
  const UIElement* frame = popup->FindElement("achievementwindow");
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame, popup);
  EXPECT_FLOAT_EQ(frame->GetTransform().mOffsetX, 512.0f - frame->GetWidth() / 2.0f);
  EXPECT_FLOAT_EQ(frame->GetTransform().mOffsetY, 384.0f - frame->GetHeight() / 2.0f);
  Press(popup, popup->GetCancelButton());
  EXPECT_EQ(CTrvAchievementWindow::PictureFor(8), BLWString("base:gui/MainMenu/Achievements/achievement_09.dds"));
}

TEST_F(HudPauseTest, APlayersPauseOutlivesThePopup) {
  achievements = std::make_unique<EAchievements>();
  Start(session_kind::kSinglePlayer);
  // The player paused; an achievement arrives and is dismissed: the game stays paused.
  ti::HudPauseGame(false);
  popup->ShowAchievement(3);
  EXPECT_FALSE(popup->HasPausedGame());
  Press(popup, popup->GetCancelButton());
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_TRUE(game->IsPaused());
  ti::HudResumeGame();
  // A running game is paused by the popup and resumed when it closes.
  popup->ShowAchievement(3);
  EXPECT_TRUE(game->IsPaused());
  EXPECT_TRUE(popup->HasPausedGame());
  Press(popup, popup->GetCancelButton());
  EXPECT_FALSE(game->IsPaused());
  // Without a game the popup shows and closes all the same.
  game.reset();
  popup->ShowAchievement(1);
  EXPECT_TRUE(popup->IsOpen());
  Run(10.2f);
  EXPECT_FALSE(popup->IsOpen());
}

// --- Game speed window ---

TEST_F(HudPauseTest, FromSpeedThreeToOneTheOldIconFadesOutThenNormalSpeedShowsForTenSeconds) {
  zq_gamespeed.SetInt(3);
  speed->Refresh();
  EXPECT_EQ(speed->GetShownSpeed(), 3);
  EXPECT_FALSE(speed->IsSleeping());
  EXPECT_NE(TextureOf(speed->GetIcon()).find("speed2"), std::string::npos);
  Run(0.5f);
  EXPECT_TRUE(speed->IsShown());
  EXPECT_FALSE(speed->IsSliding());
  const float wideWidth = speed->GetIcon()->GetWidth();
  // Speed 1: the old icon fades out first.
  zq_gamespeed.SetInt(1);
  speed->Refresh();
  EXPECT_EQ(speed->GetShownSpeed(), 3);
  EXPECT_FALSE(speed->IsShown());
  EXPECT_TRUE(speed->IsSliding());
  Run(0.2f, 0.05f);
  EXPECT_EQ(speed->GetShownSpeed(), 1);
  EXPECT_NE(TextureOf(speed->GetIcon()).find("speed0"), std::string::npos);
  EXPECT_TRUE(speed->IsShown());
  // Each icon takes its picture's size: normal speed's is narrower.
  EXPECT_LT(speed->GetIcon()->GetWidth(), wideWidth);
  float width = 0.0f, height = 0.0f;
  speed->GetIcon()->GetBitmap()->GetTextureSize(width, height);
  EXPECT_FLOAT_EQ(speed->GetIcon()->GetWidth(), width);
  EXPECT_FLOAT_EQ(speed->GetIcon()->GetHeight(), height);
  Run(9.5f);
  EXPECT_TRUE(speed->IsShown());
  Run(1.0f);
  EXPECT_FALSE(speed->IsShown());
  EXPECT_TRUE(speed->IsSleeping());
  EXPECT_EQ(speed->GetShownSpeed(), 1);
}

TEST_F(HudPauseTest, FastSpeedsKeepTheirIconsAndAPauseFadesItOut) {
  struct Row {
    int level;
    const char* picture;
  };
  for (const Row& row : {Row{2, "speed1"}, Row{3, "speed2"}}) {
    SCOPED_TRACE(row.level);
    zq_gamespeed.SetInt(row.level);
    speed->Refresh();
    Run(0.5f);
    EXPECT_EQ(speed->GetShownSpeed(), row.level);
    Run(20.0f, 0.5f);
    EXPECT_TRUE(speed->IsShown());
    EXPECT_NE(TextureOf(speed->GetIcon()).find(row.picture), std::string::npos);
  }
  // The pause (speed 0) fades the icon out and shows none.
  Start(session_kind::kSinglePlayer);
  ti::HudPauseGame(false);
  Run(0.5f);
  EXPECT_EQ(speed->GetShownSpeed(), 0);
  EXPECT_FALSE(speed->IsShown());
  EXPECT_TRUE(speed->IsSleeping());
  // The navigator's speed buttons follow the refresh.
  EXPECT_TRUE(ti::gNavigator->GetSpeedButton(0)->IsToggled());
  ti::HudResumeGame();
  Run(0.5f);
  EXPECT_GE(speed->GetShownSpeed(), 1);
  EXPECT_EQ(speed->GetShownSpeed(), CTrvGameSpeedWindow::CurrentLevel());
  EXPECT_TRUE(speed->IsShown());
}

// The loading page's pause ends without the player: the window takes the speed the game goes
// on at. Normal speed shows no notice (the icon fading out for the pause goes on fading, and
// its closing shows nothing); double speed's icon comes back; the navigator's buttons follow.
TEST_F(HudPauseTest, APauseEndedBehindTheLoadingPageTakesTheSpeedWithoutTheNormalSpeedsNotice) {
  struct Row {
    int level;
    bool shown;
  };
  for (const Row& row : {Row{1, false}, Row{2, true}}) {
    SCOPED_TRACE(row.level);
    zq_gamespeed.SetInt(2);
    speed->Refresh();
    Run(0.5f);
    ASSERT_TRUE(speed->IsShown());
    // A refresh while the game stands paused behind the page.
    zq_gamespeed.SetFloat(0.001f);
    speed->Refresh();
    zq_gamespeed.SetInt(row.level);
    speed->TakeLevelQuietly();
    EXPECT_EQ(speed->GetShownSpeed(), row.level);
    EXPECT_TRUE(ti::gNavigator->GetSpeedButton(row.level)->IsToggled());
    Run(1.0f);
    EXPECT_EQ(speed->IsShown(), row.shown);
    EXPECT_EQ(speed->GetShownSpeed(), row.level);
  }
}

}  // namespace
