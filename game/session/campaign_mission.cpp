// Starting a campaign mission by its index and the end sequences after a final mission.
#include "audio/music.h"
#include "baselib/console.h"
#include "baselib/stringtable.h"
#include "game/missions/mission.h"
#include "game/session/campaign_host.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_front_end.h"

namespace {

CampaignHost gDefaultCampaignHost;
CampaignHost* gCampaignHost = &gDefaultCampaignHost;

// The outro stays on the data device ("base:video/"), as every other video does.
constexpr const char16_t* kOutroVideo = u"base:video/outro_720p.ogg";
constexpr const char16_t* kKalenEndScreen = u"base:gui/KalenEndScreen/KalenEndScreen.xml";
constexpr const char* kKalenEndSound = "mod:Audio/FX/misc/Kalen_campaign_endscreen_stereo.wav";
constexpr int32_t kKalenEndFade = 3000;
// An entry of this order shows the info bar with its objectives.
constexpr int32_t kInfoBarOrder = 99999;

BLWString CampaignLookupText(const char* id) {
  const BLStringTable* strings = BLStringTable::GetInstance();
  return strings != nullptr ? strings->Lookup(id) : BLWString(id);
}

void StopMusic() {
  if (MusicPlayer* music = MusicPlayer::Get()) music->StopAll();
}

}  // namespace

void CampaignHost::PlaySound2D(const char* url) { Game::PlaySample2D(url); }

void CampaignHost::OpenEndScreen(const char16_t* layoutUrl, int32_t fadeMilliseconds) {
  (void)layoutUrl;
  (void)fadeMilliseconds;
  GetSessionFrontEnd().ShowCampaignEndScreen();
}

void SetCampaignHost(CampaignHost* host) { gCampaignHost = host != nullptr ? host : &gDefaultCampaignHost; }

CampaignHost& GetCampaignHost() { return *gCampaignHost; }

bool ECampaignProgress::LoadMission(int32_t index, bool hudFlag) {
  CampaignHost& host = GetCampaignHost();
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  Game* game = Game::Get();
  // 1.
  host.CloseTimedHudWindow();
  const ECampaignMissionEntry* found = FindMission(index);
  if (found == nullptr || game == nullptr) return false;
  // The entry is copied: nothing below may reload the list, but the copy costs nothing.
  const ECampaignMissionEntry entry = *found;
  // 2. The old game ends on the default map.
  StopMusic();
  frontEnd.StopSceneSounds();
  StopMusic();
  frontEnd.StopSceneSounds();
  game->EndMission();
  game->LoadMap(BLWString(Game::kDefaultMapUrl));
  host.RunEngineUpdate();
  host.StopSupervisorVideo();
  host.ReopenHudWindows();
  frontEnd.StopSceneSounds();
  // 3. The mission's video.
  host.SetInfoBarUpdate(false);
  host.PlayVideo(entry.mVideo);
  host.SetInfoBarUpdate(true);
  frontEnd.ClearInputDevices();
  // 4. The loading screen.
  host.PrepareLoadingScreen(index, CampaignLookupText(BLString::FromFormat("ID_%02i", index).GetText()));
  frontEnd.ShowMouseCursor(false);
  // 5-6. The mission object and its map.
  BLConsolePrintf("Load mission %s", entry.mScript.ToNarrow().GetText());
  game->ClearFreeplay();
  game->LoadMission(index);
  if (game->LoadMap(entry.mMap)) host.LoadGround(entry.mMap);
  // 7. The mission is the current one; the key actions are bound again.
  mCurrentMission = index;
  game->RegisterKeyActions();
  // 8-9. The map window's extent; the budget (doubled at the easiest difficulty).
  host.SetMapExtent();
  if (EMission* mission = game->GetMission()) {
    const int32_t budget = zq_difficulty.GetInt() == 0 ? entry.mBudget * 2 : entry.mBudget;
    mission->SetMoney(budget);
    mission->SetMissionIndex(index);
  }
  // 10. Title and tips.
  frontEnd.SetMissionTitle(CampaignLookupText(BLString::FromFormat("ID_%02i", index).GetText()),
                           CampaignLookupText(BLString::FromFormat("M%02i_TIPS", index).GetText()));
  // 11.
  SetupMapIcons();
  // 12.
  host.ReopenHudWindows();
  host.PrepareObjectives(entry.mOrder == kInfoBarOrder);
  // 13. Speed, list windows, input, the mission's start, the loading screen's end.
  zq_gamespeed.SetFloat(1.0f);
  host.SetListWindowsFlag(hudFlag);
  frontEnd.ResetInputDevices();
  game->RestartMissionState();
  frontEnd.FinishLoadingScreen();
  return true;
}

void ECampaignProgress::SetupMapIcons() { GetSessionFrontEnd().SetMapIconPoints(); }

void ECampaignProgress::PlayCampaignEnd() {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  StopMusic();
  frontEnd.ShowMouseCursor(false);
  frontEnd.HideHud();
  frontEnd.StopSceneSounds();
  GetCampaignHost().PlayVideo(BLWString(kOutroVideo));
  frontEnd.ShowMouseCursor(true);
  ReturnToMainMenu();
}

void ECampaignProgress::PlaySpecialCampaignEnd() {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  StopMusic();
  frontEnd.HideHud();
  frontEnd.StopSceneSounds();
  ReturnToMainMenu();
}

void ECampaignProgress::PlayKalenCampaignEnd() {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  StopMusic();
  frontEnd.ShowMouseCursor(false);
  frontEnd.HideHud();
  frontEnd.StopSceneSounds();
  GetCampaignHost().OpenEndScreen(kKalenEndScreen, kKalenEndFade);
  Game* game = Game::Get();
  // The end screen's own sound keeps playing: only the game pauses.
  if (game != nullptr && game->GetMission() != nullptr && !game->IsPaused()) game->Pause(false, false);
  GetCampaignHost().PlaySound2D(kKalenEndSound);
}

void ECampaignProgress::PlayEndSequenceFor(const ECampaignMissionEntry& entry) {
  if (entry.mSpecialMissionKalen) PlayKalenCampaignEnd();
  else if (entry.mSpecialMission) PlaySpecialCampaignEnd();
  else PlayCampaignEnd();
}

void ECampaignProgress::ReturnToMainMenu() {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  frontEnd.ShowMainMenu();
  // The end of every campaign goes on to the credits.
  frontEnd.ShowCredits();
}
