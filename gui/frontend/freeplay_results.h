// The screens that end a freeplay game: CTrvFreeplayFailed (a lost game: title, reason, play time
// and points), CTrvFreeplayFinished (a regular end: play time and points) and, after a
// multiplayer game, CTrvFreeplayMPScore (the up to four players ranked by their stars). Their
// Continue leads to the multiplayer ranking and then, or at once, to the name entry of a new
// highscore or to the local highscore list of the game's map, mode and player count. All are
// modal: while one shows it takes every click. The freeplay controller opens the first two when
// the game ends; the HUD's result screen slot reaches them. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "baselib/blstring.h"
#include "game/session/highscores.h"
#include "gui/frontend/menu_screen.h"

class UIStaticText;

// "%02d:%02d:%02d" of hours, minutes and seconds (hours may take more digits).
BLWString FormatFreeplayPlayTime(int32_t seconds);

// The modal result screens' shared base: the layout of the screen, a click anywhere is the
// screen's, the game is not paused by it (the freeplay controller paused it).
class CTrvFreeplayResultScreen : public CTrvMenuScreen {
 public:
  using CTrvMenuScreen::CTrvMenuScreen;
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;
  // Escape does nothing: the player continues with the button.
  void Back() override {}
  int32_t GetPoints() const { return mPoints; }
  int32_t GetSeconds() const { return mSeconds; }
  const EHighscoreList& GetList() const { return mList; }

 protected:
  bool UsesBackground() const override { return false; }
  // HUD hidden, cursor shown, a client's network pause told to the host.
  static void PrepareGameEnd();
  // The list of the game's freeplay kind, player count and map.
  void LoadList();
  // Continue: the multiplayer ranking in a multiplayer game, else the name entry when the
  // points enter the list, else the local list with `rank` highlighted.
  void Continue(int32_t rank);

  EHighscoreList mList;
  int32_t mPoints = 0;
  int32_t mSeconds = 0;
};

class CTrvFreeplayFailed final : public CTrvFreeplayResultScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/FreeplayFailed.xml";
  static constexpr const char* kScreenName = "CTrvFreeplayFailed";
  CTrvFreeplayFailed() : CTrvFreeplayResultScreen(kScreenName, kLayoutFile) {}
  // Opens with the title and reason text ids; the points are the controller's, the play time
  // the game's ticks in whole seconds.
  void Show(const BLWString& titleId, const BLWString& reasonId);
  bool HandleEvent(const UIEvent& event) override;

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  UIElement* mBox = nullptr;
  UIStaticText* mTitle = nullptr;
  UIStaticText* mReason = nullptr;
  UIElement* mContinue = nullptr;
  UIStaticText* mTime = nullptr;
  UIStaticText* mPointsText = nullptr;
};

class CTrvFreeplayFinished final : public CTrvFreeplayResultScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/FreeplayFinished.xml";
  static constexpr const char* kScreenName = "CTrvFreeplayFinished";
  CTrvFreeplayFinished() : CTrvFreeplayResultScreen(kScreenName, kLayoutFile) {}
  // Opens over the paused game; the points are the controller's, the play time its game time
  // without pauses.
  void Show();
  bool HandleEvent(const UIEvent& event) override;

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  UIElement* mBox = nullptr;
  UIElement* mContinue = nullptr;
  UIStaticText* mTime = nullptr;
  UIStaticText* mPointsText = nullptr;
};

// The multiplayer ranking: the active players by stars (on equal stars the lower slot first).
class CTrvFreeplayMPScore final : public CTrvFreeplayResultScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/FreeplayMPScore.xml";
  static constexpr const char* kScreenName = "CTrvFreeplayMPScore";
  static constexpr int kRows = 4;
  // The achievements a won game of four players unlocks: endless and challenge.
  static constexpr int32_t kEndlessWinAchievement = 25;
  static constexpr int32_t kChallengeWinAchievement = 28;
  CTrvFreeplayMPScore() : CTrvFreeplayResultScreen(kScreenName, kLayoutFile) {}
  void Show(const EHighscoreList& list, int32_t points, int32_t seconds);
  bool HandleEvent(const UIEvent& event) override;
  // The slots in ranked order (active players only) from their star counts and activity.
  static std::array<int, kRows> Rank(const std::array<int32_t, kRows>& stars, const std::array<bool, kRows>& active,
                                     int& ranked);
  int GetRankedCount() const { return mRanked; }
  int GetLocalRow() const { return mLocalRow; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  struct Row {
    UIElement* row = nullptr;
    UIStaticText* rank = nullptr;
    UIStaticText* name = nullptr;
    UIStaticText* medal = nullptr;
    UIStaticText* stars = nullptr;
  };
  UIElement* mBox = nullptr;
  std::array<Row, kRows> mRows{};
  int mRanked = 0;
  int mLocalRow = -1;
};

namespace FrontEnd {
CTrvFreeplayFailed& GetFreeplayFailed();
CTrvFreeplayFinished& GetFreeplayFinished();
CTrvFreeplayMPScore& GetFreeplayMPScore();
// The freeplay controller's end of the game: the failed screen for a lost one, else the
// finished one.
void ShowFreeplayResult(bool failed, const BLWString& reason, const BLWString& title);

// Installs (or removes) the HUD's and the session's ways to the freeplay screens: the result
// screens, the training question, the quit dialog's question and finish, the Escape key.
void InstallFreeplayScreenHooks(bool install);
}  // namespace FrontEnd
