/*
 * Runs the multiplayer window that shows either the countdown of the local player's turn or the
 * list of players. UpdateMultiplayerAlarm picks the mode from the state of the turn through
 * ShowAlarm and HideAlarm, Update then refreshes the content of that mode, and HandleEvent serves
 * the open, close and next buttons. The multiplayer session reaches the window through the front
 * end object that InstallMultiplayerAlarm registers. LoadLayout has to succeed first, as the mode
 * changes do nothing before it. mTime serves both modes: the seconds last shown in the countdown,
 * the time of the last refresh in the list.
 */
#include "gui/hud/mp_alarm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/overlay/overlay.h"
#include "game/missions/mission.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/navigator.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/supervisor_window.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace {

// While the supervisor window is shown the alarm window opens and closes without a slide.
bool TrvSupervisorShown() { return TRVInterface::gSupervisor != nullptr && TRVInterface::gSupervisor->IsShown(); }

// What the multiplayer session asks of the alarm window, the turn's change and the host's pause.
class TrvAlarmFrontEnd final : public MultiplayerFrontEnd {
 public:
  bool IsAlarmWindowShown() const override {
    const CTrvMPAlarm* alarm = TRVInterface::gMPAlarm;
    return alarm != nullptr && !alarm->IsSleeping() && alarm->IsShown();
  }
  void CloseAlarmWindow() override {
    if (TRVInterface::gMPAlarm != nullptr) TRVInterface::gMPAlarm->HideAlarm();
  }
  void OnActivePlayerChanged() override { TRVInterface::UpdateMultiplayerAlarm(); }
  // The host's pause: the HUD's pause with the pause page (a client's page never resumes).
  void PauseWithPauseWindow() override { TRVInterface::HudPauseGame(false); }
  void ResumeAndHidePauseWindow() override { TRVInterface::HudResumeGame(); }
};

// InstallMultiplayerAlarm recognises its own installation by this object's address.
TrvAlarmFrontEnd gTrvAlarmFrontEnd;

}  // namespace

float CTrvMPAlarm::GetDutyTime() {
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  return freeplay != nullptr ? freeplay->GetDutyTime() : kDefaultDutySeconds;
}

// LoadLayout runs this first, so a failed load leaves no pointer to an earlier layout's elements,
// and mLoaded keeps the other methods away from the null ones.
void CTrvMPAlarm::Unbind() {
  mOpenButton = mCloseButton = mNextButton = nullptr;
  mCountdown = nullptr;
  for (UIStaticText*& text : mPlayers) text = nullptr;
  mListBox = mAlarmBox = nullptr;
  mLoaded = false;
}

bool CTrvMPAlarm::LoadLayout() {
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvMPAlarm");
  bind.Required("btnOpen", mOpenButton);
  bind.Required("btnClose", mCloseButton);
  bind.Required("textCountdown", mCountdown);
  bind.Required("btnNext", mNextButton);
  mListBox = bind.Required<UIElement>("boxMP");
  mAlarmBox = bind.Required<UIElement>("boxMPAlarm");
  char name[32];
  for (int i = 0; i < kPlayerTexts; ++i) {
    std::snprintf(name, sizeof(name), "player%d", i);
    bind.Required(name, mPlayers[i]);
  }
  if (!bind.Ok()) {
    Unbind();
    Clear();
    return false;
  }
  mLoaded = true;
  mOpenButton->WakeUp();
  mCloseButton->Sleep();
  mOpenedByUser = false;
  mTime = GetDutyTime();
  const float w = eng::kGuiScreenWidth;
  const float h = eng::kGuiScreenHeight;
  // Both ends share the same y, so the window slides sideways only.
  SetSlide(w - kOpenInset, h - kBottomInset, w - kClosedInset, h - kBottomInset, kSlideSeconds, false);
  // Kept to the right edge of the window (a wide window's, not the logical screen's).
  SetScreenEdges(kUIEdgeMax, kUIEdgeMax);
  // The window starts closed, in list mode.
  mAlarm = true;
  // HideAlarm returns at once unless mLoaded and mAlarm are set, which is why both are set before
  // this call. It puts the alarm box to sleep and wakes the list box.
  HideAlarm();
  // HideAlarm may have begun a slide; the window is to start at its closed end.
  SetClosed();
  return true;
}

void CTrvMPAlarm::ShowButtons(bool open) {
  if (open) {
    mCloseButton->WakeUp();
    mOpenButton->Sleep();
  } else {
    mCloseButton->Sleep();
    mOpenButton->WakeUp();
  }
}

void CTrvMPAlarm::OpenNow() {
  CTrvBaseWindow::SlideIn(0.0f);
  mTime = GetDutyTime();
  // Makes the next Update fill the list at once. mTime now holds the duty time, not a moment: with
  // 120 there and a running time of 50 the difference of -70 would hold the refresh back.
  mListed = false;
  if (mLoaded) ShowButtons(true);
}

void CTrvMPAlarm::SlideOut() {
  CTrvBaseWindow::SlideOut();
  if (mLoaded) ShowButtons(false);
}

void CTrvMPAlarm::ShowAlarm() {
  // Repeated calls within a turn end here, so an alarm the user has closed stays closed until
  // HideAlarm has reset the mode.
  if (!mLoaded || mAlarm) return;
  mAlarm = true;
  mTime = GetDutyTime();
  OpenNow();
  if (TrvSupervisorShown()) SetOpened();
  mAlarmBox->WakeUp();
  mListBox->Sleep();
}

void CTrvMPAlarm::HideAlarm() {
  if (!mLoaded || !mAlarm) return;
  mAlarm = false;
  mListed = false;
  // A window the user opened stays open and merely changes to the player list.
  if (!mOpenedByUser) {
    if (TrvSupervisorShown()) {
      SetClosed();
      ShowButtons(false);
    } else {
      SlideOut();
    }
  }
  mAlarmBox->Sleep();
  mListBox->WakeUp();
}

void CTrvMPAlarm::Update() {
  CTrvBaseWindow::Update();
  if (!mLoaded || !IsShown()) return;
  const Game* game = Game::Get();
  if (game == nullptr) return;
  if (mAlarm) {
    // The countdown only runs down: a value more than a second above the shown one is a
    // restarted turn that ShowAlarm has not seen yet.
    const int t = std::max(0, game->GetTurnSeconds());
    // With 12 shown, 13 is still taken but 60 is skipped until OpenNow has raised mTime to the
    // duty time. 125 seconds read "02m : 05s".
    if (static_cast<float>(t) <= mTime + 1.0f) {
      mTime = static_cast<float>(t);
      mCountdown->SetText(BLWString::FromFormat(u"%02dm : %02ds", t / 60, t % 60));
    }
    return;
  }
  const float now = UIGetFrameTimes().runningTime;
  if (mListed && now - mTime < 1.0f) return;
  mTime = now;
  mListed = true;
  RefreshPlayerList();
}

void CTrvMPAlarm::RefreshPlayerList() {
  const Game* game = Game::Get();
  if (game == nullptr) return;
  int next = 0;
  // Slots and texts are counted apart, so the names close up: with only slots 0 and 2 active, the
  // texts player0 and player1 are used. The texts left over are put to sleep below.
  for (int slot = 0; slot < Game::kPlayerSlots && next < kPlayerTexts; ++slot) {
    const MPPlayerInfo* player = game->GetPlayer(slot);
    if (player == nullptr || !player->IsActive()) continue;
    UIStaticText* text = mPlayers[next++];
    text->SetText(player->GetName());
    text->WakeUp();
    // The turn is compared by slot, not by text position, since the two differ after a skipped
    // slot.
    text->SetTextColor(slot == game->GetTurnPlayer() ? BLColor(255, 0, 0, 255) : BLColor(255, 255, 255, 255));
  }
  for (int i = next; i < kPlayerTexts; ++i) mPlayers[i]->Sleep();
}

bool CTrvMPAlarm::HandleEvent(const UIEvent& event) {
  if (mLoaded && event.code == kUIEventClick && event.sender != nullptr) {
    if (event.sender == mCloseButton) {
      SlideOut();
      // Hands the window back to the automatic closing in HideAlarm.
      mOpenedByUser = false;
      return true;
    }
    if (event.sender == mOpenButton) {
      OpenNow();
      mOpenedByUser = true;
      return true;
    }
    if (event.sender == mNextButton) {
      if (Game* game = Game::Get()) game->NextActivePlayer();
      return true;
    }
  }
  return CTrvBaseWindow::HandleEvent(event);
}

namespace TRVInterface {

void UpdateMultiplayerAlarm() {
  Game* game = Game::Get();
  // The mission is null whenever the game is, so the one null test below covers both.
  const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  // The freeplay controller is the running mission of a match.
  if (mission == nullptr || !game->IsMatchSession() || GetUnitCatalogueFreeplay() == nullptr ||
      mission->GetResult() != 0)
    return;
  CTrvMPAlarm* alarm = gMPAlarm;
  if (game->MayLocalPlayerAct()) {
    if (alarm != nullptr) {
      // The countdown needs an opponent: with fewer than two players the window stays in list
      // mode.
      if (game->IsLocalPlayersTurn() && game->CountPlayers() >= 2)
        alarm->ShowAlarm();
      else
        alarm->HideAlarm();
    }
  } else {
    if (alarm != nullptr) alarm->HideAlarm();
    // A player who may not act also loses the vehicle browsers that are open.
    for (CTrvVehicleBrowser* browser : gVehicleBrowsers)
      if (browser != nullptr && browser->IsShown()) browser->SlideOut();
  }
}

// Uninstalling takes away only this front end; one that has been set in its place since then
// stays.
void InstallMultiplayerAlarm(bool install) {
  if (install)
    SetMultiplayerFrontEnd(&gTrvAlarmFrontEnd);
  else if (&GetMultiplayerFrontEnd() == &gTrvAlarmFrontEnd)
    SetMultiplayerFrontEnd(nullptr);
}

}  // namespace TRVInterface
