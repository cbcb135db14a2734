/*
 * Binds the elements of the navigator layout once, then keeps them in step with the running game
 * and turns their events into game calls. LoadLayout must succeed first: it sets mLoaded, which
 * nearly every other operation checks before it touches an element. Update then runs the slide,
 * the group highlights, Refresh and the multiplayer alarm check, while HandleEvent sends presses
 * to the unit groups, the speed, the menu or the slide. Pause and speed changes end in
 * TrvRefreshGameSpeed, so the toggled speed button follows the zq_gamespeed variable rather than
 * the last press.
 */
#include "gui/hud/navigator.h"

#include <cstdio>

#include "baselib/utility.h"
#include "engine/overlay/overlay.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/objective_list.h"
#include "game/scene/escene.h"
#include "game/session/campaign_progress.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/unit_catalogue.h"
#include "gui/blink_text.h"
#include "gui/hud/game_speed_window.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/mp_alarm.h"
#include "gui/hud/pause_page.h"
#include "gui/hud/radar.h"
#include "gui/hud/trv_actions.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"

namespace {

// Null is allowed, and an element that is already awake is left alone. Refresh relies on this when
// it asks for the same state frame after frame.
void TrvWakeElement(UIElement* element) {
  if (element != nullptr && element->IsSleeping()) element->WakeUp();
}
void TrvSleepElement(UIElement* element) {
  if (element != nullptr && !element->IsSleeping()) element->Sleep();
}

// A front-end screen that is up: open, awake and shown.
bool TrvScreenUp(const CTrvBaseWindow* screen) {
  return screen != nullptr && screen->IsOpen() && !screen->IsSleeping() && screen->IsShown();
}

// The game speed window shows the new level and brings the navigator's speed buttons up to
// date.
void TrvRefreshGameSpeed() {
  // With a speed window the navigator is reached through it; the direct call serves only while
  // there is none.
  if (TRVInterface::gGameSpeed != nullptr)
    TRVInterface::gGameSpeed->Refresh();
  else if (TRVInterface::gNavigator != nullptr)
    TRVInterface::gNavigator->UpdateSpeedButtons();
}

// The integer value of the game speed: 0 while paused (0.001), else 1 to 3.
int TrvGameSpeedIndex() { return static_cast<int>(zq_gamespeed.GetFloat()); }

}  // namespace

bool CTrvNavigator::LoadLayout() {
  // Dropping the old pointers first also clears mLoaded, so a load that fails below leaves a
  // window whose operations do nothing.
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  // Missing names are not handled one by one: the binder remembers them and Ok() is asked once at
  // the end. Until then an element may be null, which is why the tooltip loops test the result of
  // Required before they use it.
  TrvLayoutBinder bind(*this, "CTrvNavigator");
  bind.Required("btnOpen", mOpenButton);
  bind.Required("btnClose", mCloseButton);
  bind.Required("Survivors", mSurvivors);
  bind.Required("gangster", mGangsters);
  bind.Required("timeofday", mClock);
  bind.Required("countdown", mCountdown);
  bind.Required("Budget", mBudget);
  // The tooltip areas draw no hint icon beside the pointer.
  for (auto [id, area] : {std::pair{"btnBudgetToolTip", &mBudgetTooltip}, std::pair{"btnScoreToolTip", &mScoreTooltip},
                          std::pair{"btnVictimsToolTip", &mVictimsTooltip},
                          std::pair{"btnGangsterToolTip", &mGangsterTooltip}})
    if (bind.Required(id, *area)) (*area)->SetShowsMouseHint(false);
  bind.Required("points", mPoints);
  mBudgetIcon = bind.Required<UIElement>("ico_budget");
  mPointsIcon = bind.Required<UIElement>("ico_points");
  bind.Required("btnMenu", mMenuButton);
  char name[32];
  // Group names count from 1 and speed names from 0: index 0 binds "btnGroup1" here but
  // "btnSpeed0" below, and that speed button is the pause.
  for (int i = 0; i < kGroups; ++i) {
    std::snprintf(name, sizeof(name), "btnGroup%d", i + 1);
    bind.Required(name, mGroupButtons[i]);
  }
  for (int j = 0; j < kSpeeds; ++j) {
    std::snprintf(name, sizeof(name), "btnSpeed%d", j);
    bind.Required(name, mSpeedButtons[j]);
  }
  for (UIGeneralButton** area : {&mClockTooltip, &mCountdownTooltip})
    if (bind.Required(area == &mClockTooltip ? "btnTimeOfDay" : "btnCountdown", *area))
      (*area)->SetShowsMouseHint(false);
  mCountdownBackground = bind.Required<UIElement>("bmpCountdownBG");
  if (!bind.Ok()) {
    // A half-bound layout is not used: every operation below reaches its elements.
    Unbind();
    Clear();
    return false;
  }
  // Group n carries "Group n" in the player's language.
  const BLWString groupText = UILookupText(BLWString(u"ID_TOOLTIP_GROUPNR"));
  for (int i = 0; i < kGroups; ++i)
    mGroupButtons[i]->SetTooltip(groupText + BLWString::FromFormat(u" %d", i + 1).GetText());
  const float w = eng::kGuiScreenWidth;
  const float h = eng::kGuiScreenHeight;
  // Open and closed positions differ only in x. The window travels 257 − 23 = 234 units, and a
  // strip 23 units wide stays on screen when it is closed, which keeps the open button within
  // reach.
  SetSlide(w - kOpenInset, h - kBottomInset, w - kClosedInset, h - kBottomInset, kSlideSeconds, false);
  // Kept to the lower right corner of the window (a wide window's, not the logical screen's).
  SetScreenEdges(kUIEdgeMax, kUIEdgeMax);
  ShowOpenButton(false);
  // A tutorial mission keeps the button filter as it is; for other missions a filter left on
  // earlier ends here.
  if (!TRVInterface::IsTutorialMissionRunning())
    if (UIManager* manager = UIManager::Get()) manager->DisableButtonFilter();
  HideCountdownBackground(true);
  // Must come before SlideIn, whose override swaps the open and close buttons only in a loaded
  // window.
  mLoaded = true;
  SlideIn(0.0f);
  return true;
}

// Only forgets the pointers and deletes nothing. Any element added to the class needs a line here,
// or it would outlast the layout it came from.
void CTrvNavigator::Unbind() {
  mOpenButton = mCloseButton = mMenuButton = nullptr;
  mSurvivors = mGangsters = mClock = nullptr;
  mCountdown = mBudget = mPoints = nullptr;
  for (UIGeneralButton*& button : mGroupButtons) button = nullptr;
  for (UIToggleButton*& button : mSpeedButtons) button = nullptr;
  mCountdownBackground = mBudgetIcon = mPointsIcon = nullptr;
  mClockTooltip = mCountdownTooltip = mBudgetTooltip = mScoreTooltip = mVictimsTooltip = mGangsterTooltip = nullptr;
  mLoaded = false;
}

// `open` is the state of the window, not of the button: true leaves the close button awake, false
// the open button. There is no null check, so callers make sure that the layout is bound.
void CTrvNavigator::ShowOpenButton(bool open) {
  if (open) {
    mOpenButton->Sleep();
    mCloseButton->WakeUp();
  } else {
    mCloseButton->Sleep();
    mOpenButton->WakeUp();
  }
}

// The buttons swap when the slide starts, not when it ends, so a click during the slide already
// finds the button for the opposite direction.
void CTrvNavigator::SlideIn(float delay) {
  CTrvBaseWindow::SlideIn(delay);
  if (mLoaded) ShowOpenButton(true);
}

void CTrvNavigator::SlideOut() {
  CTrvBaseWindow::SlideOut();
  if (mLoaded) ShowOpenButton(false);
}

void CTrvNavigator::SetOpened() {
  CTrvBaseWindow::SetOpened();
  if (mLoaded) ShowOpenButton(true);
}

void CTrvNavigator::SetClosed() {
  CTrvBaseWindow::SetClosed();
  if (mLoaded) ShowOpenButton(false);
}

void CTrvNavigator::ToggleOpen() {
  if (IsShown())
    SlideOut();
  else
    SlideIn(0.0f);
}

// The base update comes before the mission check, so the window can slide even when no mission
// runs. The highlights, texts and alarm check need a loaded layout and a mission.
void CTrvNavigator::Update() {
  CTrvBaseWindow::Update();
  const Game* game = Game::Get();
  if (!mLoaded || game == nullptr || game->GetMission() == nullptr) return;
  if (const EScene* scene = EScene::Get()) {
    for (int i = 0; i < kGroups; ++i) {
      UIGeneralButton* button = mGroupButtons[i];
      // A stored group is highlighted again on every update. An empty one is reset only from the
      // highlighted state, so that any other state the button is in is not overwritten each frame.
      if (scene->HasSelectionGroup(i))
        button->Highlight();
      else if (button->GetState() == kUIStateHighlighted)
        button->Unhighlight();
    }
  }
  Refresh();
  TRVInterface::UpdateMultiplayerAlarm();
}

void CTrvNavigator::Refresh() {
  const Game* game = Game::Get();
  EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  if (!mLoaded || mission == nullptr) return;
  // 1. The clock: the time of day in freeplay, else the elapsed time at a fixed tick rate.
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  // Without a catalogue a freeplay-style game still shows the time of day. With start kind 2 it
  // takes the elapsed-time branch, which also leaves the points text untouched.
  const bool freeplayClock = game->IsFreeplayStyle() && (freeplay == nullptr || freeplay->GetStartKind() != 2);
  if (freeplayClock) {
    int32_t hour = 0, minute = 0, second = 0;
    Game::GetTimeOfDay(hour, minute, second);
    mClock->SetText(BLWString::FromFormat(u"%02d:%02d", hour, minute));
    SetPoints(BLString::FromFormat("%d", freeplay != nullptr ? freeplay->GetScore() : 0));
  } else {
    const int64_t ticks = game->GetTicksSinceStart();
    // One minute is 60 * 20 = 1200 ticks. For 2500 ticks, 2500 / 1200 gives 2 minutes and (2500 /
    // 20) % 60 = 125 % 60 gives 5 seconds, shown as "02:05". Minutes do not roll over into hours:
    // 90000 ticks show as "75:00".
    const int minutes = static_cast<int>(ticks / (60 * kTicksPerSecond));
    const int seconds = static_cast<int>((ticks / kTicksPerSecond) % 60);
    mClock->SetText(BLWString::FromFormat(u"%02d:%02d", minutes, seconds));
  }
  // 2. The budget: hidden in a single-player campaign game.
  if (game->IsFreeplayStyle() || game->IsMultiplayerSession())
    TrvWakeElement(mBudget);
  else
    TrvSleepElement(mBudget);
  // The text is written even while the element sleeps, so it is current as soon as the element
  // wakes.
  mBudget->SetText(FormatGroupedNumber(mission->GetMoney(), true));
  // 3. The counters.
  mSurvivors->SetText(BLWString::FromFormat(u"%d", mission->GetCounter("Injured Persons")));
  mGangsters->SetText(BLWString::FromFormat(u"%d", mission->GetCounter("Gangsters")));
}

// Returns an index from 0, or −1 for any other sender; HandleEvent uses the sign to tell whether a
// group button was meant.
int CTrvNavigator::GroupOf(const UIElement* sender) const {
  for (int i = 0; i < kGroups; ++i)
    if (sender != nullptr && sender == mGroupButtons[i]) return i;
  return -1;
}

int CTrvNavigator::SpeedOf(const UIElement* sender) const {
  for (int j = 0; j < kSpeeds; ++j)
    if (sender != nullptr && sender == mSpeedButtons[j]) return j;
  return -1;
}

// Unit groups, speeds and the menu answer to the press, open and close to the completed click.
// Events without a sender, or before the layout is bound, go straight to the base window.
bool CTrvNavigator::HandleEvent(const UIEvent& event) {
  if (!mLoaded || event.sender == nullptr) return CTrvBaseWindow::HandleEvent(event);
  const int group = GroupOf(event.sender);
  const int speed = SpeedOf(event.sender);
  if (event.code == kUIEventPressed && group >= 0) {
    if (EScene* scene = EScene::Get()) {
      const bool selected = !scene->GetSelection().IsEmpty();
      // A stored group is recalled, and only an empty one takes the current selection. To replace
      // a group the player must therefore clear it with the right button first. An empty group
      // with nothing selected does nothing, but the press still counts as handled.
      if (scene->HasSelectionGroup(group)) {
        scene->RecallSelectionGroup(group);
        // Recalling has just changed the selection, so the command panel collects its commands
        // again.
        if (CommandPanel* panel = CTrvActions::GetPanel()) panel->CollectCommands(-1.0f, -1.0f, 0.0f, false);
      } else if (selected) {
        scene->StoreSelectionGroup(group);
      }
    }
    return true;
  }
  if (event.code == kUIEventPressed && speed >= 0) {
    OnSpeedButton(speed);
    return true;
  }
  if (event.code == kUIEventPressed && event.sender == mMenuButton) {
    OnMenuButton();
    return true;
  }
  if (event.code == kUIEventClick && (event.sender == mOpenButton || event.sender == mCloseButton)) {
    ToggleOpen();
    return true;
  }
  // Handled even when the group is empty, so the event does not travel on to the base window.
  if (event.code == kUIEventRightPressed && group >= 0) {
    if (EScene* scene = EScene::Get())
      if (scene->HasSelectionGroup(group)) scene->ClearSelectionGroup(group);
    return true;
  }
  return CTrvBaseWindow::HandleEvent(event);
}

// Network clients can change nothing here. Button 0 only ever pauses: pressing it again does not
// resume.
void CTrvNavigator::OnSpeedButton(int j) {
  Game* game = Game::Get();
  if (game == nullptr || game->IsNetworkClient() || j < 0 || j >= kSpeeds) return;
  if (j == 0) {
    TRVInterface::HudPauseGame(false);
    return;
  }
  // In a multiplayer game the speed stays: the host can only pause (its other speed buttons
  // are disabled, this keeps a stray press from changing it too).
  if (game->IsMultiplayerSession()) return;
  // Resuming must come before the new speed is set, because it restores the speed from before the
  // pause. Paused at speed 3, a press on button 1 first brings back 3 and then sets 1; the other
  // way round 3 would win.
  if (TrvGameSpeedIndex() < 1) TRVInterface::HudResumeGame();
  zq_gamespeed.SetInt(j);
  TrvRefreshGameSpeed();
}

// All buttons are released first, so at most one is toggled afterwards.
void CTrvNavigator::UpdateSpeedButtons() {
  if (!mLoaded) return;
  for (UIToggleButton* button : mSpeedButtons) button->SetToggled(false);
  const Game* game = Game::Get();
  // In multiplayer the pause comes from the game itself rather than from the speed value, and no
  // speed is marked while the match runs.
  if (game != nullptr && game->IsMultiplayerSession()) {
    if (game->IsPaused()) mSpeedButtons[0]->SetToggled(true);
    return;
  }
  const int speed = TrvGameSpeedIndex();
  // The paused value 0.001 is cut to 0 and marks the pause button, 2.0 marks button 2. A value
  // outside 0 to 3 marks none, and the check also keeps it from indexing past the array.
  if (speed >= 0 && speed < kSpeeds) mSpeedButtons[speed]->SetToggled(true);
}

void CTrvNavigator::OnMenuButton() {
  if (!mLoaded) return;
  const Game* game = Game::Get();
  EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  // 2. Without a running mission, or while a cut-scene runs.
  if (mission == nullptr) return;
  const GameCamera* cutScene = mission->GetCameraController();
  // A mission without a camera controller is treated like one in a cut-scene: the button does
  // nothing.
  if (cutScene == nullptr || cutScene->IsActive()) return;
  const bool campaign = !game->IsFreeplayStyle() && !game->IsMultiplayerSession();
  // 1. A decided mission, or a campaign mission with every objective solved.
  if (mission->GetResult() != 0) return;
  if (campaign && mission->GetObjectives().AllSolved()) return;
  if (campaign) {
    // 3. The in-game menu, or the game files screen above it.
    CTrvBaseWindow* menu = TRVInterface::gMainMenuInGame;
    // One button both opens and closes. An open menu is closed first, then a game files screen
    // that is up goes back, and only when neither applies is the menu shown.
    if (menu != nullptr && menu->IsOpen()) {
      menu->Close();
    } else if (TrvScreenUp(TRVInterface::gGameFiles)) {
      // Its back: the game resumes and the screen hides (a stand-in without one only sleeps).
      TRVInterface::gGameFiles->Back();
      if (TrvScreenUp(TRVInterface::gGameFiles)) TRVInterface::gGameFiles->Sleep();
    } else if (menu != nullptr) {
      menu->ShowDialog();
    }
    return;
  }
  // 4. The freeplay quit dialog, not over a result screen.
  CTrvFreeplayQuit* quit = TRVInterface::gFreeplayQuit;
  if (quit == nullptr) return;
  // Checked before the result screens, so a quit dialog that is already up can be closed in any
  // case.
  if (TrvScreenUp(quit)) {
    quit->CloseQuit();
    return;
  }
  for (const CTrvHudWindow* screen : TRVInterface::gFreeplayResultScreens)
    if (TrvScreenUp(screen)) return;
  const TRVInterface::FreeplayScreenHooks& screens = TRVInterface::GetFreeplayScreenHooks();
  if (screens.isResultUp != nullptr && screens.isResultUp()) return;
  quit->OpenQuit();
}

void CTrvNavigator::SetCountdown(const BLString& text) {
  if (mLoaded) mCountdown->SetText(text.ToWide());
}

void CTrvNavigator::SetCountdownColor(float r, float g, float b) {
  if (mLoaded) mCountdown->SetTextColor(BLColor(r, g, b, 1.0f));
}

// Takes plain digits: "999" stays as it is, while "12345" gets its separator from GroupDigits.
// Refresh calls this every frame in freeplay, so text set from elsewhere is soon replaced there.
void CTrvNavigator::SetPoints(const BLString& text) {
  if (!mLoaded) return;
  BLWString grouped = text.ToWide();
  GroupDigits(grouped);
  mPoints->SetText(grouped);
}

void CTrvNavigator::SetPointsBlinking(bool on, float duration) {
  if (mLoaded) mPoints->SetBlinking(on, duration);
}
void CTrvNavigator::SetBudgetBlinking(bool on, float duration) {
  if (mLoaded) mBudget->SetBlinking(on, duration);
}
void CTrvNavigator::SetCountdownBlinking(bool on, float duration) {
  if (mLoaded) mCountdown->SetBlinking(on, duration);
}

// Tests its own pointer instead of mLoaded, because LoadLayout calls it before mLoaded is set.
void CTrvNavigator::HideCountdownBackground(bool hide) {
  if (mCountdownBackground == nullptr) return;
  if (hide)
    TrvSleepElement(mCountdownBackground);
  else
    TrvWakeElement(mCountdownBackground);
}

// The open and close buttons are left out, so the window can still be slid while its controls are
// off.
void CTrvNavigator::DisableControls() {
  if (!mLoaded) return;
  mMenuButton->Disable();
  for (UIGeneralButton* button : mGroupButtons) button->Disable();
  for (UIToggleButton* button : mSpeedButtons) button->Disable();
  mClockTooltip->Disable();
  mCountdownTooltip->Disable();
}

void CTrvNavigator::EnableControls() {
  if (!mLoaded) return;
  mMenuButton->Enable();
  for (UIGeneralButton* button : mGroupButtons) button->Enable();
  for (UIToggleButton* button : mSpeedButtons) button->Enable();
  mClockTooltip->Enable();
  mCountdownTooltip->Enable();
}

// The budget text is not put to sleep here, since Refresh decides that every frame. What sleeps
// here is woken again by SetupForFreeplay, so the two can follow each other; an element added to
// one belongs in the other too.
void CTrvNavigator::SetupForCampaign() {
  if (!mLoaded) return;
  mCountdownTooltip->SetTooltip(BLWString(u"ID_TOOLTIP_COUNTDOWN"));
  mClockTooltip->SetTooltip(BLWString(u"ID_TOOLTIP_TIME_CAMPAIGN"));
  TrvSleepElement(mBudgetTooltip);
  TrvSleepElement(mScoreTooltip);
  TrvSleepElement(mCountdownBackground);
  for (UIToggleButton* button : mSpeedButtons) button->Enable();
  TrvSleepElement(mBudgetIcon);
  TrvSleepElement(mPointsIcon);
  TrvSleepElement(mPoints);
  // The speed in force shows from the start.
  UpdateSpeedButtons();
}

void CTrvNavigator::SetupForFreeplay() {
  if (!mLoaded) return;
  mCountdownTooltip->SetTooltip(BLWString(u"ID_TOOLTIP_COUNTDOWN"));
  mClockTooltip->SetTooltip(BLWString(u"ID_TOOLTIP_TIME_FREEPLAY"));
  mBudgetTooltip->SetTooltip(BLWString(u"ID_TOOLTIP_BUDGET"));
  mScoreTooltip->SetTooltip(BLWString(u"ID_TOOLTIP_SCORE_FREEPLAY"));
  TrvWakeElement(mBudgetTooltip);
  TrvWakeElement(mScoreTooltip);
  TrvWakeElement(mCountdownBackground);
  const Game* game = Game::Get();
  if (game != nullptr && game->IsMultiplayerSession()) {
    // The host can pause; no one can change the speed.
    for (UIToggleButton* button : mSpeedButtons) button->Disable();
    // Has to follow the loop, which disables the pause button along with the rest.
    if (game->IsHostSession()) mSpeedButtons[0]->Enable();
  } else {
    for (UIToggleButton* button : mSpeedButtons) button->Enable();
  }
  TrvWakeElement(mBudgetIcon);
  TrvWakeElement(mPointsIcon);
  TrvWakeElement(mPoints);
  UpdateSpeedButtons();
}

namespace TRVInterface {

// False whenever the mission, the campaign progress or the entry for the mission's index is
// missing, so callers then treat the game as an ordinary one.
bool IsTutorialMissionRunning() {
  const Game* game = Game::Get();
  const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  const ECampaignProgress* progress = ECampaignProgress::Get();
  if (mission == nullptr || progress == nullptr) return false;
  const ECampaignMissionEntry* entry = progress->FindMission(mission->GetMissionIndex());
  return entry != nullptr && entry->mTutorial;
}

void HudPauseGame(bool hideHints) {
  if (Game* game = Game::Get()) game->Pause(true, true);
  if (gPausePage != nullptr) {
    gPausePage->WakeUp();
    // A plain cover: neither caption shows, and a click does not resume.
    if (hideHints) gPausePage->HideCaptions();
  }
  // Comes after the pause, because the refresh reads the speed that is in force at that moment.
  TrvRefreshGameSpeed();
}

void HudResumeGame() {
  if (Game* game = Game::Get()) game->Resume();
  if (gPausePage != nullptr) gPausePage->Sleep();
  TrvRefreshGameSpeed();
}

void SetHudButtonFilter(bool on) {
  // While a tutorial runs the filter stays as it is, whichever way the caller wants to switch it.
  if (IsTutorialMissionRunning()) return;
  UIManager* manager = UIManager::Get();
  if (manager == nullptr) return;
  if (!on) {
    manager->DisableButtonFilter();
    return;
  }
  manager->EnableButtonFilter();
  // The exception is set again each time the filter goes on. The cast yields null when the radar
  // has no such button, and the step is then skipped.
  if (gRadar != nullptr)
    if (auto* map = dynamic_cast<UIGeneralButton*>(gRadar->FindElement("radar_map_button"))) map->SetUnfiltered(true);
}

}  // namespace TRVInterface
