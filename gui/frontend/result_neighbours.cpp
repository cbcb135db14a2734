// The running program's answers to the result, medal reward and campaign highscore screens.
#include "gui/frontend/result_neighbours.h"

#include "audio/music.h"
#include "game/missions/mission.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_services.h"
#include "game/missions/supervisor.h"
#include "game/scene/escene.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_front_end.h"
#include "gui/frontend/freeplay_steps.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/message_ticker.h"
#include "gui/hud/supervisor_window.h"
#include "gui/hud/top_panel.h"
#include "gui/hud/transevac_menu.h"

namespace {

// Answers for as long as nothing is installed, so Get() always has an object to return.
CTrvResultNeighbours gTrvResultDefault;
CTrvResultNeighbours* gTrvResultNeighbours = nullptr;

constexpr const char* kTrvDefaultCursor = "base:gui/icons/cursor/default.dds";

// Null both without a game and with a game that has no mission; the callers here test the one
// pointer and fall back to their own empty answer.
EMission* TrvRunningMission() {
  Game* game = Game::Get();
  return game != nullptr ? game->GetMission() : nullptr;
}

void TrvStopSupervisor() {
  if (ESupervisor* supervisor = ESupervisor::Get()) supervisor->Clear();
}

}  // namespace

// Only the pointer is kept, and nothing here deletes it: the installer owns the object and must
// put null back before destroying it.
void CTrvResultNeighbours::Set(CTrvResultNeighbours* neighbours) { gTrvResultNeighbours = neighbours; }

CTrvResultNeighbours& CTrvResultNeighbours::Get() {
  return gTrvResultNeighbours != nullptr ? *gTrvResultNeighbours : gTrvResultDefault;
}

bool CTrvResultNeighbours::HasRunningMission() const { return TrvRunningMission() != nullptr; }

int32_t CTrvResultNeighbours::GetRunningMissionNumber() const {
  const EMission* mission = TrvRunningMission();
  return mission != nullptr ? mission->GetMissionIndex() : -1;
}

// Without a mission the text id is empty, while the messages below answer "UNKNOWN";
// TrvIsNoMessage treats both as no message.
BLWString CTrvResultNeighbours::GetFailReason() {
  EMission* mission = TrvRunningMission();
  return mission != nullptr ? mission->GetFailReasonText() : BLWString();
}

BLWString CTrvResultNeighbours::GetFailMessage() {
  EMission* mission = TrvRunningMission();
  return mission != nullptr ? mission->GetSupervisorFailText() : BLWString(u"UNKNOWN");
}

// The mission fills in its end statistics and TrvMissionResultFrom turns them into ratings, score
// and medal. Without a mission the result is a default one.
EMissionResult CTrvResultNeighbours::EvaluateMission() {
  EMission* mission = TrvRunningMission();
  if (mission == nullptr) return EMissionResult{};
  EMissionEndStatistics statistics;
  mission->GetEndStatistics(statistics);
  return TrvMissionResultFrom(statistics);
}

// The figures come from the passed result and are not evaluated again, so the spoken debriefing
// agrees with what the screen shows.
BLWString CTrvResultNeighbours::GetDebriefingMessage(const EMissionResult& r) {
  EMission* mission = TrvRunningMission();
  if (mission == nullptr) return BLWString(u"UNKNOWN");
  return mission->GetSupervisorResultText(r.personRating, r.propertyRating, r.timeRating, r.efficiency, r.playMinutes,
                                          r.score, r.medal);
}

int64_t CTrvResultNeighbours::GetGameTicks() const {
  const Game* game = Game::Get();
  return game != nullptr ? game->GetTickCount() : 0;
}

void CTrvResultNeighbours::CancelOrderPlacement() {
  if (Game* game = Game::Get()) game->CancelOrderPlacement();
}

void CTrvResultNeighbours::GetMedalThresholds(int32_t& bronze, int32_t& silver, int32_t& gold) const {
  // Zeroed first, so the thresholds read 0 if no scoring record is filled in.
  int32_t scoring[mission_scoring::kValues] = {};
  GetMissionHost().GetScoringRecord(scoring);
  bronze = scoring[mission_scoring::kMedalBr];
  silver = scoring[mission_scoring::kMedalSi];
  gold = scoring[mission_scoring::kMedalGo];
}

void CTrvResultNeighbours::SlideTopPanelClosed() {
  if (CTrvTopPanel* panel = TRVInterface::gTopPanel) panel->Slide(true);
}

// A missing panel counts as resting; otherwise CTrvResultScreen::Update would wait for it for ever
// and the result would not appear.
bool CTrvResultNeighbours::IsTopPanelSliding() const {
  const CTrvTopPanel* panel = TRVInterface::gTopPanel;
  return panel != nullptr && panel->IsSlidingPanel();
}

// Clears the ticker, so a screen has to call this before it adds its own message; a line added
// earlier would be lost. Calling it twice in a row is fine: the failed screen does so, once in
// ShowNow and again in WakeUp.
void CTrvResultNeighbours::TakeOverTicker(UIElement* screen) {
  TrvStopSupervisor();
  if (CTrvMessageTicker* ticker = TRVInterface::gMessageTicker) {
    ticker->BindToScreen(screen);
    ticker->Clear();
    // A pause left over from the HUD would otherwise keep the screen's lines from running.
    ticker->SetPaused(false);
  }
  SleepTopPanel();
}

// Clearing drops the screen's remaining lines, so none of them carries on in the objectives
// window, and stopping the supervisor keeps it from talking on after the screen has gone.
void CTrvResultNeighbours::GiveBackTicker() {
  if (CTrvMessageTicker* ticker = TRVInterface::gMessageTicker) {
    ticker->BindToObjectivesWindowAgain();
    ticker->Clear();
  }
  TrvStopSupervisor();
}

void CTrvResultNeighbours::AddTickerMessage(const BLWString& textId) {
  if (CTrvMessageTicker* ticker = TRVInterface::gMessageTicker) ticker->AddMessage(textId, 1.0f, 1.0f, 1.0f);
}

void CTrvResultNeighbours::ResetCursor() { GetSessionFrontEnd().SetMouseCursor(kTrvDefaultCursor); }

void CTrvResultNeighbours::SleepTopPanel() {
  // A panel without a parent is not part of the interface at that moment and is left as it is.
  if (CTrvTopPanel* panel = TRVInterface::gTopPanel; panel != nullptr && panel->GetParent() != nullptr) panel->Sleep();
}

void CTrvResultNeighbours::PauseGame(CTrvBaseWindow* screen) { PauseFreeplayGame(screen); }

void CTrvResultNeighbours::ResumeGame() { ResumeFreeplayGame(); }

void CTrvResultNeighbours::LoadMission(int32_t number) {
  if (ECampaignProgress* campaign = ECampaignProgress::Get()) campaign->LoadMission(number, true);
}

// An unknown number or a missing campaign answers false, so the caller loads the mission directly.
// An entry with mTransEvac set answers true, but with mSpecialMission set as well it answers false
// again.
bool CTrvResultNeighbours::RepeatSelectsUnits(int32_t number) const {
  const ECampaignProgress* campaign = ECampaignProgress::Get();
  const ECampaignMissionEntry* entry = campaign != nullptr ? campaign->FindMission(number) : nullptr;
  return entry != nullptr && entry->mTransEvac && !entry->mSpecialMission;
}

void CTrvResultNeighbours::OpenUnitSelection(int32_t number) {
  CTrvTransevacMenu* menu = TRVInterface::gTransEvacMenu;
  if (menu == nullptr) return;
  menu->ShowForMission(number);
  menu->SetupForMission(number);
}

void CTrvResultNeighbours::OpenMainMenu() {
  // The music stops even if there turns out to be no main menu to open.
  if (MusicPlayer* music = MusicPlayer::Get()) music->StopAll();
  CTrvMainMenu* menu = CTrvMainMenu::Get();
  if (menu == nullptr) return;
  // Three cases: a closed menu is opened, a sleeping one is woken, and one that is already awake
  // stays as it is.
  if (!menu->IsOpen())
    menu->ShowDialog();
  else if (menu->IsSleeping())
    menu->WakeUp();
}

void CTrvResultNeighbours::LeaveGame() {
  if (Game* game = Game::Get()) game->LeaveGame(false);
}

// The order matters: video, music and scene sounds are stopped while the mission still exists,
// then the mission ends, and only then does the default map replace its scene. The menus come
// last, over the reset scene.
void CTrvResultNeighbours::GoToNextMission() {
  if (CTrvSupervisorWindow* supervisor = TRVInterface::gSupervisor) supervisor->StopVideo();
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  frontEnd.ShowHud();
  frontEnd.HideHud();
  if (MusicPlayer* music = MusicPlayer::Get()) music->StopAll();
  frontEnd.StopSceneSounds();
  if (Game* game = Game::Get()) game->EndMission();
  if (EScene* scene = EScene::Get()) scene->LoadDefaultMap();
  OpenMainMenu();
  // The main menu is opened first and then hidden at once, so it is open beneath the campaign menu
  // without being seen. It is fetched again here because OpenMainMenu does nothing when there is
  // no menu.
  if (CTrvMainMenu* menu = CTrvMainMenu::Get(); menu != nullptr && menu->IsOpen()) menu->HideImmediately();
  // Looked up by name; if no such screen is found, the main menu stays hidden and nothing else
  // opens.
  if (CTrvBaseWindow* campaign = FrontEnd::FindScreen(CTrvMainMenu::kCampaignMenuPelan)) campaign->ShowDialog();
}
