/*
 * Ends a freeplay game on screen: it gathers points and play time, shows them, and passes them on
 * to the highscore dialogs. The failed and finished screens each fill the base's points, seconds
 * and list in their Show. Their button then calls the base's Continue, which hides the screen and
 * picks the next one. In a multiplayer session that is the ranking, which takes over the same
 * three values and calls Continue again from its own button. Show has to run before Continue,
 * because Continue only reads what Show stored.
 */
#include "gui/frontend/freeplay_results.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "baselib/console.h"
#include "baselib/text_format.h"
#include "game/freeplay/freeplay.h"
#include "game/session/achievements.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "game/session/session_front_end.h"
#include "game/session/session_network.h"
#include "gui/frontend/freeplay_steps.h"
#include "gui/frontend/highscore_dialogs.h"
#include "gui/frontend/mission_result.h"
#include "gui/hud/achievement_window.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

// Null without a game, and also when the running mission is of another kind, since the cast then
// fails. Callers fall back to zero points or mode 0.
EFreeplay* TrvResultFreeplay() {
  Game* game = Game::Get();
  return game != nullptr ? dynamic_cast<EFreeplay*>(game->GetMission()) : nullptr;
}

BLWString TrvNumber(int32_t value) { return BLWString(std::to_string(value).c_str()); }

// The null test matters: an unbound button is null and would otherwise match an event that has no
// sender.
bool TrvIsContinue(const UIEvent& event, const UIElement* button) {
  return event.code == kUIEventClick && button != nullptr && event.sender == button;
}


}  // namespace

// Example: 3725 seconds give 3725 / 3600 = 1, 3725 / 60 % 60 = 2 and 3725 % 60 = 5, so "01:02:05".
// Negative input counts as zero, which keeps minus signs out of the fields.
BLWString FormatFreeplayPlayTime(int32_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[30];
  std::snprintf(text, sizeof(text), "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return BLWString(text);
}

// ---------------------------------------------------------------------------------------------
// The shared base

bool CTrvFreeplayResultScreen::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  // The screen's own elements get the first chance, so the button still works. Any other point
  // counts as hit while the screen is open and awake, but with a null element, so nothing receives
  // it.
  if (CTrvMenuScreen::HitTest(x, y, parent, result)) return true;
  if (!IsOpen() || IsSleeping()) return false;
  if (result != nullptr) *result = nullptr;
  return true;
}

void CTrvFreeplayResultScreen::PrepareGameEnd() {
  TRVInterface::HideIngameGui(false);
  GetSessionFrontEnd().ShowMouseCursor(true);
  Game* game = Game::Get();
  if (game != nullptr && game->IsNetworkClient()) {
    // The host stops waiting for this client while its player reads the results.
    MPEventValues values;
    values.type = MPE_NETWORK_PAUSED;
    values.slot = game->GetLocalPlayer();
    game->QueueNetEventSecondary(GetSessionNetwork().MakeEvent(values));
    game->ClientSend();
  }
}

// Without a freeplay mission the mode is 0, and without a game the map is 0. Outside a multiplayer
// session the player count is 1.
void CTrvFreeplayResultScreen::LoadList() {
  const Game* game = Game::Get();
  const EFreeplay* freeplay = TrvResultFreeplay();
  const int32_t mode = freeplay != nullptr ? freeplay->GetMode() : 0;
  const int32_t players = game != nullptr && game->IsMultiplayerSession() ? game->CountPlayers() : 1;
  const int32_t map = game != nullptr ? game->GetMapVariant() : 0;
  mList.Load(mode, players, map);
}

// `rank` is used only in the last branch, when the points do not enter the list. The ranking is
// not given it and passes its own value when it continues.
void CTrvFreeplayResultScreen::Continue(int32_t rank) {
  HideDialog();
  const Game* game = Game::Get();
  // The comparison with `this` keeps the ranking from opening itself again; from there the path
  // goes on to the highscore dialogs.
  if (game != nullptr && game->IsMultiplayerSession() && this != &FrontEnd::GetFreeplayMPScore()) {
    FrontEnd::GetFreeplayMPScore().Show(mList, mPoints, mSeconds);
    return;
  }
  // The name entry receives a pointer to this screen's own mList, not a copy, so the list must
  // stay in place while that dialog uses it.
  if (mList.Qualifies(mPoints))
    CTrvNewHighscore::Get().Show(&mList, mPoints, mSeconds, false);
  else
    CTrvShowLocalHighscore::Get().Show(mList, rank, mPoints, mSeconds);
}

// ---------------------------------------------------------------------------------------------
// The failed screen

bool CTrvFreeplayFailed::Bind(CTrvMenuBinder& bind) {
  mBox = bind.Required<UIElement>("FreeplayFailed");
  mTitle = bind.Required<UIStaticText>("textTitle");
  mReason = bind.Required<UIStaticText>("textReason");
  mContinue = bind.Required<UIElement>("btnContinue");
  mTime = bind.Required<UIStaticText>("textTime");
  mPointsText = bind.Required<UIStaticText>("textPoints");
  // The lookups are checked together here, before Centre uses mBox, which may be null if the
  // layout lacks it.
  if (!bind.Ok()) return false;
  Centre(mBox);
  return true;
}

void CTrvFreeplayFailed::Unbind() {
  mBox = mContinue = nullptr;
  mTitle = mReason = mTime = mPointsText = nullptr;
}

// May be called while the screen is already open; it then just refreshes the texts. PrepareGameEnd
// runs first, so the HUD is hidden even if the dialog fails to open.
void CTrvFreeplayFailed::Show(const BLWString& titleId, const BLWString& reasonId) {
  PrepareGameEnd();
  if (!IsOpen()) ShowDialog();
  // Still closed means that opening failed and the element pointers below cannot be relied on.
  if (!IsOpen()) return;
  WakeUp();
  mTitle->SetTextId(titleId);
  mReason->SetTextId(reasonId);
  mContinue->SetAwake(true);
  const EFreeplay* freeplay = TrvResultFreeplay();
  Game* game = Game::Get();
  mPoints = freeplay != nullptr ? freeplay->GetScore() : 0;
  // Whole seconds of whole ticks: the tick count over the ticks of a second.
  const float tick = Game::GetClockTickLength();
  // Rounding absorbs the float error of the division. A tick of 0.1 gives 10 per second, so 1234
  // ticks become 123 seconds, shown as "00:02:03". A tick length of zero gives 0 here, and the
  // next line then skips the division.
  const auto perSecond = static_cast<int32_t>(std::lround(tick > 0.0f ? 1.0f / tick : 0.0f));
  mSeconds = game != nullptr && perSecond > 0 ? game->GetTickCount() / perSecond : 0;
  mTime->SetText(FormatFreeplayPlayTime(mSeconds));
  mPointsText->SetText(TrvNumber(mPoints));
  BLConsolePrintf("Freeplay failed screen: play time %s, %d points", FormatFreeplayPlayTime(mSeconds).ToNarrow().GetText(),
                  static_cast<int>(mPoints));
  LoadList();
  BringToFront();
  if (game != nullptr) game->CancelOrderPlacement();
}

bool CTrvFreeplayFailed::HandleEvent(const UIEvent& event) {
  if (TrvIsContinue(event, mContinue)) {
    Continue(-1);
    return true;
  }
  return CTrvFreeplayResultScreen::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The finished screen

bool CTrvFreeplayFinished::Bind(CTrvMenuBinder& bind) {
  mBox = bind.Required<UIElement>("FreeplayFinished");
  mContinue = bind.Required<UIElement>("btnContinue");
  mTime = bind.Required<UIStaticText>("textTime");
  mPointsText = bind.Required<UIStaticText>("textPoints");
  if (!bind.Ok()) return false;
  Centre(mBox);
  return true;
}

void CTrvFreeplayFinished::Unbind() {
  mBox = mContinue = nullptr;
  mTime = mPointsText = nullptr;
}

void CTrvFreeplayFinished::Show() {
  PrepareGameEnd();
  if (!IsOpen()) ShowDialog();
  if (!IsOpen()) return;
  WakeUp();
  mContinue->SetAwake(true);
  const EFreeplay* freeplay = TrvResultFreeplay();
  mPoints = freeplay != nullptr ? freeplay->GetScore() : 0;
  // The cast drops fractions of a second.
  mSeconds = freeplay != nullptr ? static_cast<int32_t>(freeplay->GetPlayTime()) : 0;
  mTime->SetText(FormatFreeplayPlayTime(mSeconds));
  mPointsText->SetText(BLWString(FormatThousands(static_cast<int64_t>(mPoints)).c_str()) + BLWString(u" ") +
                       BLLookupText(BLWString("ID_CHALLENGE_HIGHSCORE_SCORE")));
  BLConsolePrintf("Freeplay finished screen: play time %s, %d points",
                  FormatFreeplayPlayTime(mSeconds).ToNarrow().GetText(), static_cast<int>(mPoints));
  LoadList();
  // Pausing brings up the pause page, so BringToFront has to come after it to put this screen on
  // top.
  PauseFreeplayGame(nullptr);
  BringToFront();
  if (Game* game = Game::Get()) game->CancelOrderPlacement();
}

bool CTrvFreeplayFinished::HandleEvent(const UIEvent& event) {
  if (TrvIsContinue(event, mContinue)) {
    Continue(0);
    return true;
  }
  return CTrvFreeplayResultScreen::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The multiplayer ranking

bool CTrvFreeplayMPScore::Bind(CTrvMenuBinder& bind) {
  mBox = bind.Required<UIElement>("FreeplayMPScore");
  // Looked up only so that a layout without the button fails to bind; HandleEvent finds it again
  // by name.
  UIElement* next = bind.Required<UIElement>("btnContinue");
  (void)next;
  for (int r = 0; r < kRows; ++r) {
    Row& row = mRows[static_cast<size_t>(r)];
    const std::string name = "player" + std::to_string(r);
    row.row = bind.Required<UIElement>(name.c_str());
    // A row binder needs an existing element. The missing row still makes the bind fail at the
    // final check.
    if (row.row == nullptr) continue;
    // The rows use the same child names, so each gets a binder rooted at its own element. Its
    // result is separate from the outer binder's and is checked per row.
    TrvLayoutBinder rowBind(*row.row, name.c_str());
    row.rank = rowBind.Required<UIStaticText>("textRank");
    row.name = rowBind.Required<UIStaticText>("textName");
    row.medal = rowBind.Required<UIStaticText>("textMedal");
    (void)rowBind.Required<UIElement>("bmpMedal");
    (void)rowBind.Required<UIElement>("bmpStar");
    row.stars = rowBind.Required<UIStaticText>("textStars");
    if (!rowBind.Ok()) return false;
  }
  if (!bind.Ok()) return false;
  Centre(mBox);
  return true;
}

void CTrvFreeplayMPScore::Unbind() {
  mBox = nullptr;
  mRows = {};
}

// Repeated selection of the best slot left. Example: stars 5, 9, 9, 2 with the last slot inactive.
// The passes pick slots 1, 2 and 0, the fourth finds none, and the result is 1, 2, 0, -1 with
// `ranked` at 3.
std::array<int, CTrvFreeplayMPScore::kRows> CTrvFreeplayMPScore::Rank(const std::array<int32_t, kRows>& stars,
                                                                     const std::array<bool, kRows>& active,
                                                                     int& ranked) {
  std::array<int, kRows> order{-1, -1, -1, -1};
  std::array<bool, kRows> taken{};
  ranked = 0;
  for (int pass = 0; pass < kRows; ++pass) {
    int best = -1;
    for (int slot = 0; slot < kRows; ++slot) {
      const auto k = static_cast<size_t>(slot);
      if (!active[k] || taken[k]) continue;
      // Strictly greater, so on equal stars the slot found first stays in front.
      if (best < 0 || stars[k] > stars[static_cast<size_t>(best)]) best = slot;
    }
    if (best < 0) break;
    taken[static_cast<size_t>(best)] = true;
    order[static_cast<size_t>(ranked++)] = best;
  }
  return order;
}

void CTrvFreeplayMPScore::Show(const EHighscoreList& list, int32_t points, int32_t seconds) {
  if (!IsOpen()) ShowDialog();
  if (!IsOpen()) return;
  WakeUp();
  mPoints = points;
  mSeconds = seconds;
  // Copied, because `list` belongs to the screen that was just left and this screen's own Continue
  // works on its own mList.
  mList = list;
  Game* game = Game::Get();
  std::array<int32_t, kRows> stars{};
  std::array<bool, kRows> active{};
  for (int slot = 0; slot < kRows; ++slot) {
    const MPPlayerInfo* player = game != nullptr ? game->GetPlayer(slot) : nullptr;
    active[static_cast<size_t>(slot)] = player != nullptr && player->IsActive();
    stars[static_cast<size_t>(slot)] = player != nullptr ? player->GetStars() : 0;
  }
  const std::array<int, kRows> order = Rank(stars, active, mRanked);
  const EFreeplay* freeplay = TrvResultFreeplay();
  // Stars per medal, with 3 as the fallback; the test for a positive value also prevents a
  // division by zero below. With 3, a player with 7 stars shows "2x" medals and "7x" stars, the
  // full count and not the remainder.
  const int32_t perMedal = freeplay != nullptr && freeplay->GetScoring().medalStars > 0 ? freeplay->GetScoring().medalStars : 3;
  const int local = game != nullptr ? game->GetLocalPlayer() : 0;
  mLocalRow = -1;
  for (int r = 0; r < kRows; ++r) {
    Row& row = mRows[static_cast<size_t>(r)];
    // Rows past the ranked players are put to sleep and skipped. Their order entry is -1, which
    // must not be used as an index.
    if (r >= mRanked) {
      row.row->SetAwake(false);
      continue;
    }
    const int slot = order[static_cast<size_t>(r)];
    const MPPlayerInfo* player = game != nullptr ? game->GetPlayer(slot) : nullptr;
    const int32_t count = stars[static_cast<size_t>(slot)];
    row.row->SetAwake(true);
    row.rank->SetText(TrvNumber(r + 1));
    row.name->SetText(player != nullptr ? player->GetName() : BLWString());
    row.medal->SetText(TrvNumber(count / perMedal) + BLWString(u"x"));
    row.stars->SetText(TrvNumber(count) + BLWString(u"x"));
    if (slot == local) mLocalRow = r;
  }
  BringToFront();
  // The achievement needs four active players with the local one in first place. Each later return
  // leaves the ranking on screen as it is.
  if (mRanked != kRows || mLocalRow != 0 || freeplay == nullptr) return;
  const int32_t achievement = freeplay->GetMode() == FPM_NEVERENDING_MP  ? kEndlessWinAchievement
                              : freeplay->GetMode() == FPM_CHALLENGE_MP ? kChallengeWinAchievement
                                                                         : -1;
  EAchievements* achievements = EAchievements::Get();
  // Modes other than the two multiplayer ones leave -1 and end here. The IsAchieved test keeps the
  // window from appearing again for an achievement already held.
  if (achievement < 0 || achievements == nullptr || achievements->IsAchieved(achievement)) return;
  achievements->Unlock(achievement);
  if (CTrvAchievementWindow* window = TRVInterface::gAchievementWindow) window->ShowAchievement(achievement);
}

bool CTrvFreeplayMPScore::HandleEvent(const UIEvent& event) {
  // The lookup by name can yield null, so a null sender is ruled out first.
  if (event.code == kUIEventClick && event.sender != nullptr && IsOpen() && event.sender == FindElement("btnContinue")) {
    Continue(0);
    return true;
  }
  return CTrvFreeplayResultScreen::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Where the results lead

namespace FrontEnd {

// Takes the reason before the title, while the failed screen's Show takes the title first, so the
// two are swapped in the call. The finished screen uses neither.
void ShowFreeplayResult(bool failed, const BLWString& reason, const BLWString& title) {
  if (failed)
    GetFreeplayFailed().Show(title, reason);
  else
    GetFreeplayFinished().Show();
}

}  // namespace FrontEnd
